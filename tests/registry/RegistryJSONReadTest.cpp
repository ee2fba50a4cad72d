/*
 * Tests how RegistryJSON turns bytes into records: `decode<T>(bytes, name, limit)` checks the byte
 * count against the limit, then scans the nesting depth, then parses strict JSON, and only then
 * hands an object to the type's static `decode(const JSONDecoder&)` hook. The tests pin that order
 * down, because each stage's error hides the later stages. Every read failure is a
 * `RegistryError::malformed` carrying the document name and a detail of the form "<kind> at
 * <path>.". The path is "the root", member names joined by dots, and list indices written as
 * ".[n]". `depth` and `parse` are also tested on their own.
 */
#include "registry/RegistryJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "registry/RegistryError.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

// A worked example of the record hook: fields are read in the order they are
// declared, nested records, lists and maps through `required<T>`, an optional
// field through `optionalString`, and a record rule through `invalidValue`.
struct PackageFile {
    std::string path;
    std::string sha256;
    int64_t bytes;

    // Each field is fetched by name and type-checked at once. A missing or mistyped field throws
    // with its full path, e.g. "files.[0].bytes" when this record sits at index 0 of `files`.
    static PackageFile decode(const JSONDecoder& json) {
        return {json.requiredString("path"), json.requiredString("sha256"), json.requiredInt("bytes")};
    }
    // The defaulted equality lets EXPECT_EQ compare whole vectors of files.
    friend bool operator==(const PackageFile&, const PackageFile&) = default;
};

enum class PackageKind { component, theme };

// Maps the member's text to the enum. Any other string goes to `invalidValue`, which the "widget"
// case shows ends in a thrown "invalid value at kind.", so no value is returned for it.
PackageKind packageKind(const JSONDecoder& json) {
    const std::string text = json.as<std::string>();
    if (text == "component") {
        return PackageKind::component;
    }
    if (text == "theme") {
        return PackageKind::theme;
    }
    json.invalidValue();
}

struct Package {
    std::string id;
    int64_t schemaVersion;
    PackageKind kind;
    bool stable;
    std::optional<std::string> category;
    std::vector<PackageFile> files;
    std::map<std::string, std::string> minimumOS;
    std::vector<std::string> tags;

    // The elements of a braced initializer list are evaluated left to right, so fields are read,
    // and fail, in declaration order. That is why `{"kind": 5, "schemaVersion": "x"}` reports the
    // missing "id" first.
    static Package decode(const JSONDecoder& json) {
        return {
            json.requiredString("id"),
            json.requiredInt("schemaVersion"),
            packageKind(json.member("kind")),
            json.requiredBool("stable"),
            json.optionalString("category"),
            json.required<std::vector<PackageFile>>("files"),
            json.required<std::map<std::string, std::string>>("minimumOS"),
            json.required<std::vector<std::string>>("tags"),
        };
    }
};

// The name "manifest.json" is the label every expected error in these tests carries.
Package decodePackage(std::string_view bytes) {
    return RegistryJSON::decode<Package>(bytes, "manifest.json", RegistryJSON::maximumDocumentBytes);
}

// What reading `bytes` as Package throws.
std::optional<RegistryError> failureOf(std::string_view bytes) {
    return thrown<RegistryError>([&] { decodePackage(bytes); });
}

// Builds the error a failing Package read must equal, with the same document name that
// `decodePackage` passes.
RegistryError malformedAt(const std::string& detail) {
    return RegistryError::malformed("manifest.json", detail);
}

TEST(RegistryJSONDecode, WorkedExampleReadsEveryKindOfField) {
    // The document lists members in a different order from the declaration, has an unknown "extra"
    // member that is simply ignored, and gives the second file's fields in another order. None of
    // this changes the result.
    const Package package = decodePackage(R"({
        "tags": ["ui", "form"], "extra": [1, {"x": null}],
        "id": "date-picker", "schemaVersion": 1, "kind": "theme", "stable": false,
        "files": [{"path": "A.swift", "sha256": "ab", "bytes": 3}, {"bytes": 0, "path": "b/c", "sha256": ""}],
        "minimumOS": {"ios": "17.0", "macos": "14.0"}
    })");
    EXPECT_EQ(package.id, "date-picker");
    EXPECT_EQ(package.schemaVersion, 1);
    EXPECT_EQ(package.kind, PackageKind::theme);
    EXPECT_FALSE(package.stable);
    // `category` is absent here, so the optional field reads as none.
    EXPECT_EQ(package.category, std::nullopt);
    EXPECT_EQ(package.files, (std::vector<PackageFile>{{"A.swift", "ab", 3}, {"b/c", "", 0}}));
    EXPECT_EQ(package.minimumOS, (std::map<std::string, std::string>{{"ios", "17.0"}, {"macos", "14.0"}}));
    EXPECT_EQ(package.tags, (std::vector<std::string>{"ui", "form"}));
}

// An absent member and an explicit null both give none. An empty string is kept as a present empty
// value, and a number fails as a wrong type rather than being treated as absent.
TEST(RegistryJSONDecode, OptionalFieldAbsentOrNullIsNoneButWrongTypeFails) {
    const std::string rest =
        R"("id":"a","schemaVersion":1,"kind":"theme","stable":true,"files":[],"minimumOS":{},"tags":[])";
    EXPECT_EQ(decodePackage("{" + rest + "}").category, std::nullopt);
    EXPECT_EQ(decodePackage(R"({"category":null,)" + rest + "}").category, std::nullopt);
    EXPECT_EQ(decodePackage(R"({"category":"",)" + rest + "}").category, "");
    EXPECT_EQ(failureOf(R"({"category":7,)" + rest + "}"), malformedAt("wrong type at category."));
}

TEST(RegistryJSONDecode, FailuresNameTheKindAndThePlace) {
    // The key is 200 'k's, but the reported path is cut to 120 scalars. "minimumOS." takes 10 of
    // them, so 110 'k's remain, followed by the final dot.
    const std::string longKey(200, 'k');
    struct Case {
        std::string document;
        std::string detail;
    };
    // "missing value" means a null where a value is required, and "missing field" means the member
    // is absent. The latter names the object that lacks it, e.g. files.[1].
    const Case cases[] = {
        {"[]", "wrong type at the root."},
        {"\"text\"", "wrong type at the root."},
        {"null", "missing value at the root."},
        {"{}", "missing field \"id\" at the root."},
        // declaration order, not document order: "id" is declared first
        {R"({"kind": 5, "schemaVersion": "x"})", "missing field \"id\" at the root."},
        {R"({"id": null})", "missing value at id."},
        {R"({"id": 1})", "wrong type at id."},
        {R"({"id": "a", "schemaVersion": "1"})", "wrong type at schemaVersion."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "widget"})", "invalid value at kind."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": 1})", "wrong type at stable."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true})",
         "missing field \"files\" at the root."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": {}})",
         "wrong type at files."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true,
             "files": [{"path": "p", "sha256": "s", "bytes": "3"}]})",
         "wrong type at files.[0].bytes."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true,
             "files": [{"path": "p", "sha256": "s", "bytes": 3}, {"path": "q", "bytes": 3}]})",
         "missing field \"sha256\" at files.[1]."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": [null]})",
         "missing value at files.[0]."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": [], "minimumOS": {"ios": 17}})",
         "wrong type at minimumOS.ios."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": [], "minimumOS": {},
             "tags": ["a", null]})",
         "missing value at tags.[1]."},
        // paths are cleaned: control characters dropped, 120 scalars kept
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": [],
             "minimumOS": {"i\u0001\nos": 17}})",
         "wrong type at minimumOS.ios."},
        {R"({"id": "a", "schemaVersion": 1, "kind": "theme", "stable": true, "files": [], "minimumOS": {")" +
             longKey + R"(": 1}})",
         "wrong type at minimumOS." + std::string(110, 'k') + "."},
    };
    for (const Case& c : cases) {
        // The whole error is compared, name and detail, and the document is printed when a case
        // fails.
        EXPECT_EQ(failureOf(c.document), malformedAt(c.detail)) << c.document;
    }
}

// Whatever goes wrong inside a record hook at the root is reported as "it is not valid JSON." This
// covers `invalidValue` with no path to name, a foreign exception, and even a RegistryError of
// another kind.
TEST(RegistryJSONDecode, RecordRulesAndForeignErrors) {
    struct RefusedAtRoot {
        static RefusedAtRoot decode(const JSONDecoder& json) { json.invalidValue(); }
    };
    struct ThrowsOwnError {
        static ThrowsOwnError decode(const JSONDecoder&) { throw std::runtime_error("no"); }
    };
    struct ThrowsRegistryError {
        static ThrowsRegistryError decode(const JSONDecoder&) { throw RegistryError::invalidIdentifier("X"); }
    };
    // Returns the error's description, or "(decoded)" when nothing was thrown, so a decode that
    // wrongly succeeds shows up as a mismatch.
    const auto detail = [](auto read) {
        try {
            read();
        } catch (const RegistryError& error) {
            return error.description();
        }
        return std::string("(decoded)");
    };
    // A refusal without a path has nothing to point at.
    EXPECT_EQ(detail([] { RegistryJSON::decode<RefusedAtRoot>("{}", "x", 100); }),
              "x cannot be read: it is not valid JSON.");
    EXPECT_EQ(detail([] { RegistryJSON::decode<ThrowsOwnError>("{}", "x", 100); }),
              "x cannot be read: it is not valid JSON.");
    EXPECT_EQ(detail([] { RegistryJSON::decode<ThrowsRegistryError>("{}", "x", 100); }),
              "x cannot be read: it is not valid JSON.");
    // The record hook is not called for a value that is not an object.
    EXPECT_EQ(detail([] { RegistryJSON::decode<ThrowsOwnError>("[]", "x", 100); }),
              "x cannot be read: wrong type at the root.");
}

// A one-field record used by the integer, duplicate-key, syntax and bounds tests.
struct Count {
    int64_t n;
    static Count decode(const JSONDecoder& json) { return {json.requiredInt("n")}; }
};

// Plain integer text is read exactly over the full int64 range. A fraction or exponent is accepted
// only when the value is whole, and in these cases only up to 9007199254740992 (2^53).
// 9007199254740994.0 is already refused. Values from 2^63 to 2^64-1 parse but do not fit, giving
// "invalid value". Past those, and for 1e400, the text itself is refused as not valid JSON.
TEST(RegistryJSONDecode, IntegerRule) {
    struct Case {
        const char* number;
        std::optional<int64_t> value; // none: the detail below
        const char* detail;
    };
    const Case cases[] = {
        {"1", 1, ""},
        {"-0", 0, ""},
        {"1.0", 1, ""},
        {"1e2", 100, ""},
        {"-2.50E+1", -25, ""},
        {"-0.0", 0, ""},
        {"9223372036854775807", INT64_MAX, ""},
        {"-9223372036854775808", INT64_MIN, ""},
        {"9007199254740992.0", 9007199254740992, ""},
        {"-9007199254740992e0", -9007199254740992, ""},
        {"9007199254740994.0", std::nullopt, "invalid value at n."},
        {"1.5", std::nullopt, "invalid value at n."},
        {"-0.5", std::nullopt, "invalid value at n."},
        {"1e19", std::nullopt, "invalid value at n."},
        {"9223372036854775808", std::nullopt, "invalid value at n."},
        {"18446744073709551615", std::nullopt, "invalid value at n."},
        {"18446744073709551616", std::nullopt, "it is not valid JSON."},
        {"-9223372036854775809", std::nullopt, "it is not valid JSON."},
        {"1e400", std::nullopt, "it is not valid JSON."},
        {"-1e400", std::nullopt, "it is not valid JSON."},
        {"true", std::nullopt, "wrong type at n."},
        {"\"1\"", std::nullopt, "wrong type at n."},
        {"[1]", std::nullopt, "wrong type at n."},
        {"null", std::nullopt, "missing value at n."},
    };
    for (const Case& c : cases) {
        // Wraps the number as the single member "n", e.g. `{"n": -2.50E+1}`, which reads as -25.
        const std::string document = std::string("{\"n\": ") + c.number + "}";
        try {
            // Every case fits within the 100-byte limit, so only the number decides the outcome.
            const Count count = RegistryJSON::decode<Count>(document, "x", 100);
            EXPECT_EQ(count.n, c.value) << c.number;
        } catch (const RegistryError& error) {
            // A throw is expected only for cases with no value. The description is printed to show
            // which rule fired.
            EXPECT_FALSE(c.value) << c.number << ": " << error.description();
            EXPECT_EQ(error, RegistryError::malformed("x", c.detail)) << c.number;
        }
    }
}

// When a key repeats, only its first occurrence is used. In records and maps alike the later ones
// are dropped, whatever their type.
TEST(RegistryJSONDecode, DuplicateKeysKeepTheFirstMember) {
    EXPECT_EQ(RegistryJSON::decode<Count>(R"({"n": 1, "n": 2, "n": "three"})", "x", 100).n, 1);
    using Map = std::map<std::string, std::string>;
    // The second "ios" is dropped, so the map keeps "17".
    EXPECT_EQ(RegistryJSON::decode<Map>(R"({"ios": "17", "mac": "14", "ios": "18"})", "x", 100),
              (Map{{"ios", "17"}, {"mac", "14"}}));
    // a later duplicate of the wrong type is never looked at
    EXPECT_EQ((RegistryJSON::decode<std::map<std::string, Map>>(R"({"a": {"b": "1", "b": 2}})", "x", 100)),
              (std::map<std::string, Map>{{"a", {{"b", "1"}}}}));
}

// Every document here breaks strict JSON in some way, and each must give the same detail, "it is
// not valid JSON.". The faults include trailing commas or content, single quotes, a leading zero,
// a bare dot, NaN, raw control bytes, invalid UTF-8, surrogates, a doubled byte-order mark, UTF-16
// and a trailing NUL byte.
TEST(RegistryJSONDecode, TextThatIsNotJSON) {
    const std::string documents[] = {
        "",
        " \n\t ",
        "{",
        R"({"n": 1,})",
        R"({"n": 1} x)",
        R"({"n": 1}{})",
        "{'n': 1}",
        R"({"n": 01})",
        R"({"n": 1.})",
        R"({"n": NaN})",
        "{\"n\": \"a\x01\"}",        // raw control character in a string
        "{\"n\": \"a\xff\"}",        // invalid UTF-8
        "{\"n\": \"\xed\xa0\x80\"}", // encoded surrogate
        R"({"n": "\ud800"})",        // lone surrogate escape
        R"({"n": "\x41"})",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",     // only one byte-order mark is skipped
        std::string("\xFF\xFE{\0}\0", 6), // UTF-16 is not read
        std::string("{\"n\": 1}\0", 9),
    };
    for (const std::string& document : documents) {
        try {
            RegistryJSON::decode<Count>(document, "x", 100);
            ADD_FAILURE() << "decoded: " << document;
        } catch (const RegistryError& error) {
            EXPECT_EQ(error, RegistryError::malformed("x", "it is not valid JSON.")) << document;
        }
    }
    // An empty view with limit 0 passes the size check (0 is not above 0) and then fails as text
    // that is not JSON.
    EXPECT_THROW(RegistryJSON::parse(std::string_view(), "x", 0), RegistryError);
}

// The document is 11 bytes: a 3-byte mark plus 8 bytes of JSON. The mark is skipped when parsing
// but still counted against the limit, so limit 11 passes and limit 10 fails with the full count
// 11.
TEST(RegistryJSONDecode, ByteOrderMarkIsSkippedButCounted) {
    const std::string document = "\xEF\xBB\xBF{\"n\": 5}";
    EXPECT_EQ(RegistryJSON::decode<Count>(document, "x", 11).n, 5);
    // Whitespace may follow the mark.
    EXPECT_EQ(RegistryJSON::decode<Count>("\xEF\xBB\xBF {\"n\": 5}", "x", 100).n, 5);
    try {
        RegistryJSON::decode<Count>(document, "x", 10);
        ADD_FAILURE();
    } catch (const RegistryError& error) {
        EXPECT_EQ(error, RegistryError::tooLarge("x", 11, 10));
    }
}

// A document exactly at the limit is accepted. The size check runs before depth and syntax, so an
// oversized document reports only its size.
TEST(RegistryJSONBounds, SizeLimitIsInclusiveAndComesFirst) {
    const std::string document = R"({"n": 7})"; // 8 bytes
    EXPECT_EQ(RegistryJSON::decode<Count>(document, "corvel.json", 8).n, 7);
    // Returns `signatureMissing()` when nothing is thrown. No case expects that error, so an
    // unexpected success fails the comparison.
    const auto failure = [](std::string_view bytes, int64_t limit) {
        try {
            RegistryJSON::decode<Count>(bytes, "corvel.json", limit);
        } catch (const RegistryError& error) {
            return error;
        }
        return RegistryError::signatureMissing();
    };
    // 8 bytes against a limit of 7 is one byte over.
    EXPECT_EQ(failure(document, 7), RegistryError::tooLarge("corvel.json", 8, 7));
    // A negative limit refuses even empty text, since 0 > -1.
    EXPECT_EQ(failure("", -1), RegistryError::tooLarge("corvel.json", 0, -1));
    // These 21 bytes would also fail the depth scan (20 levels) and the parser, but size is
    // checked first.
    EXPECT_EQ(failure(std::string(20, '[') + "x", 5), RegistryError::tooLarge("corvel.json", 21, 5));
    // Empty text within a zero limit reaches the parser and fails there.
    EXPECT_EQ(failure("", 0), RegistryError::malformed("corvel.json", "it is not valid JSON."));
}

// `depth` gives the deepest bracket level outside strings. Text and scalars give 0. A closing
// bracket lowers the level even below zero, so "]]]" plus 14 '[' reaches 14 - 3 = 11. In "[]]][["
// the level goes 1, 0, -1, -2, -1, 0, giving 1.
TEST(RegistryJSONBounds, DepthScan) {
    struct Case {
        std::string bytes;
        int64_t depth;
    };
    const Case cases[] = {
        {"", 0},
        {"42", 0},
        {"[]", 1},
        {R"({"a": [{}, [[]]]})", 4},
        {R"({"a": "[[[[[[[[[[[[[[[[[[[["})", 1},
        {R"({"a": "\"[[[[[[[[[[[[[[[["})", 1},
        {R"({"a": "\\", "b": [[]]})", 3}, // an escaped backslash does not hide the closing quote
        {"]]]" + std::string(14, '['), 11},
        {"[]]][[", 1},
        {"{\"\xC3\xA9\": [\"\xE2\x9F\xA6\"]}", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegistryJSON::depth(c.bytes), c.depth) << c.bytes;
    }
}

// The scan that looks at every byte, one state change at a time.
int64_t modelDepth(std::string_view bytes) {
    // `level` may go negative, while `deepest` starts at 0 and only rises. This is why unbalanced
    // text still gives a non-negative result.
    int64_t level = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char byte : bytes) {
        if (inString) {
            // A backslash inside a string hides exactly the next byte. For `"\\"` the second
            // backslash is hidden, so the following quote ends the string.
            if (escaped) {
                escaped = false;
            } else if (byte == '\\') {
                escaped = true;
            } else if (byte == '"') {
                inString = false;
            }
        } else if (byte == '"') {
            inString = true;
        } else if (byte == '[' || byte == '{') {
            // The maximum is taken only when a bracket opens, since closing can only lower the
            // level.
            deepest = std::max(deepest, ++level);
        } else if (byte == ']' || byte == '}') {
            --level;
        }
    }
    return deepest;
}

// The scan skips string contents in jumps; runs of backslashes and quotes in
// every arrangement must end strings where the byte-wise scan ends them.
TEST(RegistryJSONBounds, DepthScanAgreesWithTheByteWiseScan) {
    // Quotes appear twice and backslashes three times, so long runs of escapes next to quotes, the
    // hard cases for a scan that jumps, come up often.
    const std::string alphabet = "\"\"\\\\\\[]{}a ";
    // A fixed seed makes every run test the same 20000 strings.
    std::mt19937 random(1216);
    for (int round = 0; round < 20000; ++round) {
        // Lengths range from 0 to 39 bytes.
        std::string bytes(random() % 40, ' ');
        for (char& byte : bytes)
            byte = alphabet[random() % alphabet.size()];
        // ASSERT stops at the first disagreement and prints the string that caused it.
        ASSERT_EQ(RegistryJSON::depth(bytes), modelDepth(bytes)) << bytes;
    }
}

// The depth limit is 12 levels of arrays or objects, counted before the parser runs.
TEST(RegistryJSONBounds, TwelveLevelsPassThirteenFailBeforeParsing) {
    const auto nested = [](int levels, std::string_view inner) {
        return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
    };
    using Lists = std::vector<std::vector<std::vector<std::vector<std::vector<std::vector<
        std::vector<std::vector<std::vector<std::vector<std::vector<std::vector<int64_t>>>>>>>>>>>>;
    // Twelve nested lists decode into twelve nested vectors, the deepest holding 1.
    const Lists twelve = RegistryJSON::decode<Lists>(nested(12, "1"), "x", 1000);
    EXPECT_EQ(twelve[0][0][0][0][0][0][0][0][0][0][0][0], 1);

    // Builds twelve objects, each the value of "a" in the one around it, which closes to exactly
    // depth 12.
    const std::string deepObjects = [] {
        std::string text;
        for (int i = 0; i < 12; ++i) {
            text += "{\"a\":";
        }
        return text + "1" + std::string(12, '}');
    }();
    EXPECT_EQ(RegistryJSON::depth(deepObjects), 12);
    EXPECT_NO_THROW(RegistryJSON::parse(deepObjects, "x", 1000));

    // Thirteen opening brackets fail as too deep even when the text after them is not JSON or
    // never closes, which shows the scan runs before parsing. The error names the limit 12, not
    // the depth found.
    for (const std::string& tooDeep :
         {nested(13, "1"), std::string(13, '{') + "not JSON at all", std::string(13, '[')}) {
        try {
            RegistryJSON::parse(tooDeep, "The registry index", 1000);
            ADD_FAILURE() << tooDeep;
        } catch (const RegistryError& error) {
            EXPECT_EQ(error, RegistryError::tooDeep("The registry index", 12)) << tooDeep;
        }
    }
    // Closing brackets first pull the level below zero; the parser then refuses the text.
    try {
        // The scan gives 11, which is within the limit, so the text reaches the parser and fails
        // there.
        RegistryJSON::parse("]]]" + std::string(14, '['), "x", 1000);
        ADD_FAILURE();
    } catch (const RegistryError& error) {
        EXPECT_EQ(error, RegistryError::malformed("x", "it is not valid JSON."));
    }
}

// Numbers written as plain integers within int64 stay integers, -0 included, which becomes 0. 1.5,
// 1e2 and 9223372036854775808 become floating-point numbers. String escapes are decoded to UTF-8,
// and the duplicate "b" keeps its first value, 1.
TEST(RegistryJSONParse, TreeKeepsNumberKindsAndDecodesText) {
    const JSONValue tree = RegistryJSON::parse(
        R"([1, -0, 1.5, 1e2, 9223372036854775808, "\u00e9\n\/\"", true, null, {"b": 1, "a": [], "b": 2}])",
        "x", 1000);
    const JSONValue expected(JSONValue::Array{
        1, 0, JSONValue::number(1.5), JSONValue::number(100), JSONValue::number(9223372036854775808.0),
        "\xC3\xA9\n/\"", true, nullptr, JSONValue::object({{"a", JSONValue::Array{}}, {"b", 1}})});
    EXPECT_EQ(tree, expected);
}

} // namespace
} // namespace corvel
