/*
 * Tests VelinThemeCodec, which reads theme file bytes into a VelinTheme and writes a theme back as
 * text. Decoding is shown to check, in order, the byte size, JSON parsing, the object shape,
 * nesting depth, schemaVersion with legacy migration, field decoding, and last validation. Each
 * failure is a VelinThemeError whose description the tests compare word for word. Encoding is
 * compared byte for byte against a fixed pretty-printed layout with sorted keys, covering number
 * forms, escapes, negative zero and non-finite values. Example theme files in the source tree must
 * already be in exactly that form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "kit/VelinThemeCodec.h"

namespace corvel {
namespace {

/// The description of what `decode` throws, or "decoded".
std::string failure(std::string_view bytes) {
    // Only VelinThemeError is caught, so any other exception from decode escapes and fails the
    // calling test.
    try {
        VelinThemeCodec::decode(bytes);
    } catch (const VelinThemeError& error) {
        return error.description();
    }
    return "decoded";
}

std::string readFile(const std::filesystem::path& path) {
    // Read in binary so the bytes compare exactly with encode's output.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The text nested `levels` arrays deep.
std::string nested(int levels) {
    // For example nested(3) is "[[[]]]", three levels deep.
    return std::string(levels, '[') + std::string(levels, ']');
}

// The closing brace is left off so cases can append members and then "}".
const std::string kMinimal = R"({"id":"a","name":"A")";

TEST(VelinThemeCodecTest, SizeIsCheckedBeforeAnythingElseAndTheLimitIsInclusive) {
    std::string atLimit = kMinimal + "}";
    // Spaces after "{" keep the JSON valid, so a file of exactly maximumBytes still decodes.
    atLimit.insert(1, VelinThemeCodec::maximumBytes - atLimit.size(), ' ');
    ASSERT_EQ(atLimit.size(), 262'144u);
    EXPECT_EQ(VelinThemeCodec::decode(atLimit), VelinTheme("a", "A"));

    // 262145 '[' is neither valid JSON nor shallow, yet the size message comes out, so size is
    // checked before parsing.
    const std::string over(262'145, '[');
    EXPECT_EQ(failure(over), "The theme file is 262145 bytes; the limit is 262144.");
    try {
        VelinThemeCodec::decode(over);
        FAIL();
    } catch (const VelinThemeError& error) {
        // Equality compares both sizes, so tooLarge(262145, 262144) differs from any other pair.
        EXPECT_EQ(error, VelinThemeError::tooLarge(262'145, 262'144));
        EXPECT_EQ(error.kind(), VelinThemeError::Kind::tooLarge);
    }
}

TEST(VelinThemeCodecTest, ParseShapeAndDepthInThatOrder) {
    const std::string notJSON = "The theme file cannot be read: it is not valid JSON.";
    const std::string tooDeep = "The theme file nests more than 6 levels.";
    const std::string notObject = "The theme file is not a JSON object.";
    // A top-level scalar or null fails as not JSON, while "[]" and nested(9) parse and fail as not
    // an object. So shape comes before depth, and a document that does not parse never reaches the
    // depth check. For depth, the top object is 1: four arrays and an inner {} make 6, and a fifth
    // array makes 7. Likewise, top plus x, y, z, w and v is 6 when u is 5, and 7 when u is {}.
    const std::pair<std::string, std::string> cases[] = {
        {"", notJSON},
        {"{", notJSON},
        {"\"x\"", notJSON},
        {"5", notJSON},
        {"null", notJSON},
        {kMinimal + ",}", notJSON},
        // UTF-16 with its byte-order mark is not read.
        {std::string("\xFF\xFE{\0}\0", 6), notJSON},
        // A literal beyond the double range, an integer of 2^64.
        {kMinimal + R"(,"x":1e400})", notJSON},
        {kMinimal + R"(,"x":18446744073709551616})", notJSON},
        // Seven brackets in a document that does not parse.
        {"{\"x\":[[[[[[}", notJSON},
        // Deeper than the parser goes, and far deeper.
        {"{\"x\":" + nested(1100) + "}", notJSON},
        {std::string(100'000, '['), notJSON},
        {"[]", notObject},
        {nested(9), notObject},
        // The top-level object counts as one level: 6 pass, 7 do not.
        {kMinimal + R"(,"x":[[[[{}]]]]})", "decoded"},
        {kMinimal + R"(,"x":[[[[[{}]]]]]})", tooDeep},
        {kMinimal + R"(,"x":{"y":{"z":{"w":{"v":{"u":5}}}}}})", "decoded"},
        {kMinimal + R"(,"x":{"y":{"z":{"w":{"v":{"u":{}}}}}}})", tooDeep},
        // Brackets inside strings do not nest.
        {kMinimal + R"(,"x":"[[[[[[[[[[[["})", "decoded"},
        // Depth comes before migration and decoding.
        {R"({"schemaVersion":2,"x":[[[[[[]]]]]]})", tooDeep},
        // A byte-order mark is skipped.
        {"\xEF\xBB\xBF" + kMinimal + "}", "decoded"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(failure(text), expected) << text.substr(0, 60);
    }
}

TEST(VelinThemeCodecTest, SchemaVersionDecidesTheMigration) {
    const std::string notInteger = "The theme file cannot be read: schemaVersion is not an integer.";
    // Integer-valued doubles such as 1.0 and 1e0 count as integers, and 20e0 reads as 20. A
    // fraction, a string, a boolean, null, or a value too large for a signed 64-bit integer, such
    // as 9.3e18, is "not an integer". Negatives get their own message.
    const std::pair<std::string, std::string> cases[] = {
        {R"("schemaVersion":1)", "decoded"},
        {R"("schemaVersion":1.0)", "decoded"},
        {R"("schemaVersion":1e0)", "decoded"},
        {R"("schemaVersion":2)", "Schema version 2 is newer than this version of VelinKit (1)."},
        {R"("schemaVersion":20e0)", "Schema version 20 is newer than this version of VelinKit (1)."},
        {R"("schemaVersion":-1)", "The theme file cannot be read: schemaVersion is negative."},
        {R"("schemaVersion":"1")", notInteger},
        {R"("schemaVersion":1.5)", notInteger},
        {R"("schemaVersion":true)", notInteger},
        {R"("schemaVersion":null)", notInteger},
        {R"("schemaVersion":9.3e18)", notInteger},
        {R"("schemaVersion":18446744073709551615)", notInteger},
        // The migration runs before the fields are decoded.
        {R"("schemaVersion":2,"name":5)", "Schema version 2 is newer than this version of VelinKit (1)."},
    };
    for (const auto& [members, expected] : cases) {
        EXPECT_EQ(failure(R"({"id":"a","name":"A",)" + members + "}"), expected) << members;
    }
    // The 1.0 written in the file is stored as the integer 1.
    EXPECT_EQ(VelinThemeCodec::decode(R"({"id":"a","name":"A","schemaVersion":1.0})").schemaVersion, 1);
}

TEST(VelinThemeCodecTest, LegacyFilesAreConverted) {
    const VelinPalette blue({{VelinColorToken::primary, VelinRGBA::fromRGB(0x0000FF)}});
    const VelinPalette red({{VelinColorToken::primary, VelinRGBA::fromRGB(0xFF0000)}});
    const VelinRadii tens{5, 10, 15, 20};
    struct Case {
        std::string members;
        VelinPalette light, dark;
        VelinRadii radii;
    };
    // A file with no schemaVersion that has "colors" is legacy: the colours are copied to light
    // and dark unless that key is present, even as null. A numeric cornerRadius r becomes small
    // r/2, medium r, large 1.5r and extra-large 2r: 10 gives 5, 10, 15, 20, and 2.5 gives 1.25,
    // 2.5, 3.75, 5. A "radii" key, even null, replaces the conversion entirely, with standard
    // values for its missing members. A non-numeric radius is ignored.
    const Case cases[] = {
        {R"("colors":{"primary":"#00F"},"cornerRadius":10)", blue, blue, tens},
        {R"("colors":{"primary":"#00F"},"light":{"primary":"#F00"})", red, blue, VelinRadii::standard()},
        // Present but null still blocks the copy.
        {R"("colors":{"primary":"#00F"},"dark":null)", blue, {}, VelinRadii::standard()},
        {R"("schemaVersion":0,"cornerRadius":10)", {}, {}, tens},
        {R"("schemaVersion":0,"cornerRadius":2.5)", {}, {}, VelinRadii{1.25, 2.5, 3.75, 5}},
        {R"("schemaVersion":0,"cornerRadius":10,"radii":{"small":1})",
         {},
         {},
         VelinRadii{1, VelinRadii::standard().medium, VelinRadii::standard().large,
                    VelinRadii::standard().extraLarge}},
        {R"("schemaVersion":0,"cornerRadius":10,"radii":null)", {}, {}, VelinRadii::standard()},
        {R"("schemaVersion":0,"cornerRadius":"10")", {}, {}, VelinRadii::standard()},
        {R"("schemaVersion":0,"cornerRadius":true)", {}, {}, VelinRadii::standard()},
        // A current file keeps its extra keys to itself.
        {R"("schemaVersion":1,"colors":{"primary":"#00F"},"cornerRadius":10)",
         {},
         {},
         VelinRadii::standard()},
        // Without a schema version and without colours nothing is converted.
        {R"("cornerRadius":10)", {}, {}, VelinRadii::standard()},
    };
    for (const auto& c : cases) {
        const VelinTheme theme = VelinThemeCodec::decode(R"({"id":"a","name":"A",)" + c.members + "}");
        // Every migrated theme ends up at schema version 1.
        EXPECT_EQ(theme.schemaVersion, 1) << c.members;
        EXPECT_EQ(theme.light, c.light) << c.members;
        EXPECT_EQ(theme.dark, c.dark) << c.members;
        EXPECT_EQ(theme.radii, c.radii) << c.members;
    }
    // "colors" is judged as a palette only after the copy, at its new place.
    EXPECT_EQ(failure(R"({"id":"a","name":"A","colors":5})"),
              "The theme file cannot be read: wrong type at light.");
    EXPECT_EQ(failure(R"({"id":"a","name":"A","colors":null})"), "decoded");
    // A radius that doubles past the double range cannot be written out.
    EXPECT_EQ(failure(R"({"id":"a","name":"A","schemaVersion":0,"cornerRadius":1e308})"),
              "The theme file cannot be read: unexpected structure.");
}

TEST(VelinThemeCodecTest, DecodingAndValidationFailures) {
    // A missing id is reported before the name, and null is "missing value" while a wrong type is
    // "wrong type". Unknown palette keys are reported in byte order, and 'Z' (0x5A) sorts before
    // 'b' (0x62). Validation joins every message it finds with single spaces. A bad field type
    // stops decoding before validation runs, so the invalid id goes unreported.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"name":"A"})", "The theme file cannot be read: missing field \"id\"."},
        {R"({"id":"a","name":5})", "The theme file cannot be read: wrong type at name."},
        {R"({"id":"a","name":null})", "The theme file cannot be read: missing value at name."},
        {R"({"id":"a","name":"A","light":{"primary":"#12"}})",
         "The theme file cannot be read: light.primary: Invalid colour \"#12\": expected #RGB, #RRGGBB or "
         "#RRGGBBAA."},
        // Palette keys in byte order: "Zed" sorts before "bogus".
        {R"({"id":"a","name":"A","light":{"bogus":"#fff","Zed":"#fff"}})",
         "The theme file cannot be read: light.Zed: Unknown colour token \"Zed\"."},
        {R"({"id":"a","name":"A","appearance":"bright"})",
         "The theme file cannot be read: appearance: Cannot initialize VelinAppearance from invalid String "
         "value bright"},
        // The first of two equal keys wins.
        {R"({"id":"a","name":"A","name":5})", "decoded"},
        {R"({"id":"Ocean","name":"A"})",
         "The theme is invalid: The identifier must be 1 to 64 lower-case letters, digits or hyphens."},
        {R"({"id":"Ocean","name":" ","spacing":{"md":500}})",
         "The theme is invalid: The identifier must be 1 to 64 lower-case letters, digits or hyphens. The "
         "theme "
         "has no name. Spacing values must be between 0 and 128 points."},
        // Decoding comes before validation.
        {R"({"id":"Ocean","name":"A","hapticsEnabled":1})",
         "The theme file cannot be read: wrong type at hapticsEnabled."},
        // Warnings do not block: low contrast and a spacing scale out of order.
        {R"({"id":"a","name":"A","light":{"background":"#fff","textPrimary":"#eee"},)"
         R"("spacing":{"xxs":9}})",
         "decoded"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(failure(text), expected) << text;
    }
}

TEST(VelinThemeCodecTest, OutsideTextInMessagesLosesControlCharacters) {
    // ESC, BEL, the C1 byte 0x9B, CR and LF are dropped both from the path and from the quoted
    // value. After cleaning, a colour value is cut to 32 characters and a token name to 48, while
    // the key in the path is kept whole, as the 50 'k' case shows.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":"a","name":"A","light":{"\u001b[2Jprimary":"#fff"}})",
         "light.[2Jprimary: Unknown colour token \"[2Jprimary\"."},
        {R"({"id":"a","name":"A","dark":{"primary":"\u001b]0;x\u0007#12"}})",
         "dark.primary: Invalid colour \"]0;x#12\": expected #RGB, #RRGGBB or #RRGGBBAA."},
        {R"({"id":"a","name":"A","density":"tight\u009b31m"})",
         "density: Cannot initialize VelinDensity from invalid String value tight31m"},
        // The cuts still count 32 and 48 characters, of the cleaned text.
        {R"({"id":"a","name":"A","light":{"primary":"\r\n)" + std::string(40, 'x') + R"("}})",
         "light.primary: Invalid colour \"" + std::string(32, 'x') +
             "\": expected #RGB, #RRGGBB or #RRGGBBAA."},
        {R"({"id":"a","name":"A","light":{")" + std::string(50, 'k') + R"(":"#fff"}})",
         "light." + std::string(50, 'k') + ": Unknown colour token \"" + std::string(48, 'k') + "\"."},
    };
    for (const auto& [text, reason] : cases) {
        EXPECT_EQ(failure(text), "The theme file cannot be read: " + reason) << text;
    }
}

TEST(VelinThemeCodecTest, EncodesTheSystemThemeByteForByte) {
    const VelinTheme system("system", "System",
                            "System colours and accent. The safest choice inside an existing app.");
    const std::string expected = R"({
  "appearance" : "system",
  "dark" : {

  },
  "density" : "regular",
  "hapticsEnabled" : true,
  "id" : "system",
  "light" : {

  },
  "motion" : {
    "fast" : 0.15,
    "slow" : 0.4,
    "standard" : 0.25,
    "style" : "smooth"
  },
  "name" : "System",
  "radii" : {
    "extraLarge" : 30,
    "large" : 22,
    "medium" : 14,
    "small" : 8
  },
  "schemaVersion" : 1,
  "spacing" : {
    "lg" : 24,
    "md" : 16,
    "sm" : 12,
    "xl" : 32,
    "xs" : 8,
    "xxl" : 48,
    "xxs" : 4
  },
  "summary" : "System colours and accent. The safest choice inside an existing app.",
  "typography" : {
    "bodyWeight" : "regular",
    "design" : "default",
    "headingWeight" : "semibold"
  },
  "velin" : {
    "variant" : "regular"
  }
})";
    const std::string encoded = VelinThemeCodec::encode(system);
    EXPECT_EQ(encoded.size(), 750u);
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(VelinThemeCodec::decode(encoded), system);
}

TEST(VelinThemeCodecTest, EncodedNumbersAndRoundTrip) {
    // The name holds a quote and a slash, and the summary a line break, to show which characters
    // are escaped.
    VelinTheme theme("ocean-2", "Ocean \"deep\" / night", "Line\nbreak");
    theme.appearance = VelinAppearance::dark;
    theme.light.set(VelinColorToken::primary, VelinRGBA::fromHex("#0B5CAD80"));
    theme.dark.set(VelinColorToken::textPrimary, VelinRGBA::fromRGB(0xEEF4FA));
    theme.velin.tint = VelinColorToken::accent;
    // Values chosen to show number forms: whole numbers are written without ".0", 1e-05 and 1e+16
    // keep exponent form while 1e-4 is written 0.0001, negative zero is written 0, and 0.1 + 0.2
    // is written with all the digits it needs to read back the same.
    theme.spacing = VelinSpacing{0.15, 4, 1e-05, 1e16, 12.25, -0.0, 1e-4};
    theme.motion.fast = 0.1 + 0.2;
    const std::string encoded = VelinThemeCodec::encode(theme);
    // The text written for a key, up to the end of its line without the comma.
    const auto written = [&](const std::string& key) {
        const std::string opening = "\"" + key + "\" : ";
        const auto start = encoded.find(opening) + opening.size();
        std::string value = encoded.substr(start, encoded.find('\n', start) - start);
        if (value.ends_with(',')) {
            value.pop_back();
        }
        return value;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"xxs", "0.15"},
        {"xs", "4"},
        {"sm", "1e-05"},
        {"md", "1e+16"},
        {"lg", "12.25"},
        {"xl", "0"},
        {"xxl", "0.0001"},
        {"fast", "0.30000000000000004"},
        {"tint", "\"accent\""},
        {"name", R"("Ocean \"deep\" / night")"},
        {"primary", "\"#0B5CAD80\""},
        {"summary", R"("Line\nbreak")"},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(written(key), value) << key;
    }
    EXPECT_EQ(encoded.back(), '}');

    // The spacing above includes 1e16, outside the 0 to 128 points that validation allows, so the
    // round trip uses standard spacing.
    theme.spacing = VelinSpacing::standard();
    EXPECT_EQ(VelinThemeCodec::decode(VelinThemeCodec::encode(theme)), theme);
}

// Each text of zero in a theme file reads as the one zero and is written "0",
// so that encoding what was decoded is a fixed point whatever the file said.
TEST(VelinThemeCodecTest, NegativeZeroIsZero) {
    std::vector<std::string> encodings;
    // Each spelling of zero must decode with the sign bit clear and encode as "0", so all five
    // encodings come out identical.
    for (const std::string text : {"0", "-0", "-0.0", "-0e0", "-0.0E+0"}) {
        const VelinTheme theme = VelinThemeCodec::decode(kMinimal + R"(,"spacing":{"xxs":)" + text + "}}");
        EXPECT_FALSE(std::signbit(theme.spacing.xxs)) << text;
        encodings.push_back(VelinThemeCodec::encode(theme));
        EXPECT_NE(encodings.back().find("\"xxs\" : 0\n"), std::string::npos) << text;
        EXPECT_EQ(VelinThemeCodec::encode(VelinThemeCodec::decode(encodings.back())), encodings.back())
            << text;
    }
    EXPECT_EQ(static_cast<size_t>(std::count(encodings.begin(), encodings.end(), encodings.front())),
              encodings.size());

    // A theme made in code with a negative zero as well.
    VelinTheme made("a", "A");
    // -0.0 == 0.0 for doubles, so the decoded theme equals the one made in code even though
    // decoding gives a positive zero.
    made.motion.standard = -0.0;
    const std::string encoded = VelinThemeCodec::encode(made);
    EXPECT_EQ(VelinThemeCodec::decode(encoded), made);
    EXPECT_EQ(VelinThemeCodec::encode(VelinThemeCodec::decode(encoded)), encoded);

    // Once found by fuzzing: a duration written -0.0000000000000, beside keys of no meaning.
    const std::string found = R"({"id":"a","name":"A","schemaVersion":1e0,"motion":{"fast":0.1,"slow":1e-3,)"
                              R"("standard":-0.0000000000000,"name":"A","schnt":"#FFFFFF80"}})";
    const VelinTheme theme = VelinThemeCodec::decode(found);
    const std::string written = VelinThemeCodec::encode(theme);
    EXPECT_EQ(VelinThemeCodec::decode(written), theme);
    EXPECT_EQ(VelinThemeCodec::encode(VelinThemeCodec::decode(written)), written);
}

TEST(VelinThemeCodecTest, NonFiniteTokensCannotBeEncoded) {
    // Negating infinity gives the negative infinity case for the radius; negating NaN is still
    // NaN. Each of the three token groups must refuse a non-finite value.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        VelinTheme spacing("a", "A");
        spacing.spacing.md = bad;
        VelinTheme radius("a", "A");
        radius.radii.large = -bad;
        VelinTheme duration("a", "A");
        duration.motion.slow = bad;
        for (const VelinTheme& theme : {spacing, radius, duration}) {
            try {
                VelinThemeCodec::encode(theme);
                ADD_FAILURE() << "encoded";
            } catch (const VelinThemeError& error) {
                // Encoding failures reuse the malformed kind, so their description carries the
                // same "cannot be read" prefix as decoding failures.
                EXPECT_EQ(error, VelinThemeError::malformed("the theme could not be encoded."));
                EXPECT_EQ(error.description(),
                          "The theme file cannot be read: the theme could not be encoded.");
            }
        }
    }
}

TEST(VelinThemeCodecTest, ExampleRegistryThemesAreCanonicalThemeFiles) {
    const std::filesystem::path folder =
        std::filesystem::path(CORVEL_SOURCE_DIR) / "examples/registry/themes";
    int count = 0;
    // Each example file must be named after its theme's id and must re-encode to exactly its own
    // bytes, so hand-edited files have to keep the canonical layout.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = readFile(entry.path());
        SCOPED_TRACE(entry.path().string());
        const VelinTheme theme = VelinThemeCodec::decode(bytes);
        EXPECT_EQ(theme.id.rawValue + ".json", entry.path().filename().string());
        EXPECT_EQ(VelinThemeCodec::encode(theme), bytes);
        ++count;
    }
    // The count check keeps an empty folder from passing silently.
    EXPECT_GT(count, 0);
}

TEST(VelinThemeCodecTest, ErrorEquality) {
    // invalid errors compare their message lists element by element, so one message "a b" differs
    // from the two messages "a" and "b".
    EXPECT_EQ(VelinThemeError::invalid({"a", "b"}), VelinThemeError::invalid({"a", "b"}));
    EXPECT_FALSE(VelinThemeError::invalid({"a b"}) == VelinThemeError::invalid({"a", "b"}));
    EXPECT_FALSE(VelinThemeError::tooLarge(5, 4) == VelinThemeError::tooLarge(5, 3));
    // Errors of different kinds differ even when they carry the same number.
    EXPECT_FALSE(VelinThemeError::tooDeep(6) == VelinThemeError::unsupportedSchema(6));
    EXPECT_EQ(VelinThemeError::notAnObject(), VelinThemeError::notAnObject());
    // what() gives the same text as description().
    EXPECT_STREQ(VelinThemeError::tooDeep(6).what(), "The theme file nests more than 6 levels.");
}

} // namespace
} // namespace corvel
