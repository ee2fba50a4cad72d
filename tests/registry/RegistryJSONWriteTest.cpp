/*
 * Tests the writers: `encode` gives one canonical text, and `encodeCompact` gives the same tree
 * with no whitespace. The canonical form indents by two spaces, writes " : " between key and
 * value, sorts keys by byte value, and writes an empty array or object as its open bracket, a
 * blank line and its close bracket at the current indent. It ends the text with a newline. Both
 * forms must parse back to the tree they came from. Text is repaired to valid UTF-8 before
 * writing. A fractional number has no canonical form and is refused. Records are written through
 * their `toJSON` form.
 */
#include "registry/RegistryJSON.h"

#include <gtest/gtest.h>

#include "registry/RegistryError.h"

namespace corvel {
namespace {

using Array = JSONValue::Array;
using Object = JSONValue::Object;

// Counted: `{` and a newline make 2 bytes, `  "items" : [` brings it to 15, the blank line and `
// ],` with its newline to 22, `  "schemaVersion" : 1` and its newline to 44, and `}` plus a
// newline to 46. "items" comes first because keys are sorted, not kept in insertion order.
TEST(RegistryJSONEncode, SmallRecordIsFortySixBytes) {
    const std::string bytes =
        RegistryJSON::encode(JSONValue::object({{"schemaVersion", 1}, {"items", Array{}}}));
    EXPECT_EQ(bytes, "{\n  \"items\" : [\n\n  ],\n  \"schemaVersion\" : 1\n}\n");
    EXPECT_EQ(bytes.size(), 46u);
}

TEST(RegistryJSONEncode, CanonicalLayout) {
    const JSONValue value = JSONValue::object({
        {"b", Array{1, -2, INT64_MIN, true, false, nullptr, "x", Array{}, Object{}}},
        {"a",
         JSONValue::object({{"z", Object{}}, {"y", Array{JSONValue::object({{"k", "v"}, {"j", Array{}}})}}})},
        {"B", "upper before lower"},
        {"\xC3\xA9", "raw: \xC3\xBC \xE2\x9C\x93 \xF0\x9D\x84\x9E \xE2\x80\xA8 \x7F"},
        {"esc", "q\" b\\ s/ \b\f\n\r\t \x01\x1f"},
        {"a-b", 0},
    });
    const std::string expected =
        "{\n"
        "  \"B\" : \"upper before lower\",\n"
        "  \"a\" : {\n"
        "    \"y\" : [\n"
        "      {\n"
        "        \"j\" : [\n"
        "\n"
        "        ],\n"
        "        \"k\" : \"v\"\n"
        "      }\n"
        "    ],\n"
        "    \"z\" : {\n"
        "\n"
        "    }\n"
        "  },\n"
        "  \"a-b\" : 0,\n"
        "  \"b\" : [\n"
        "    1,\n"
        "    -2,\n"
        "    -9223372036854775808,\n"
        "    true,\n"
        "    false,\n"
        "    null,\n"
        "    \"x\",\n"
        "    [\n"
        "\n"
        "    ],\n"
        "    {\n"
        "\n"
        "    }\n"
        "  ],\n"
        "  \"esc\" : \"q\\\" b\\\\ s/ \\b\\f\\n\\r\\t \\u0001\\u001f\",\n"
        "  \"\xC3\xA9\" : \"raw: \xC3\xBC \xE2\x9C\x93 \xF0\x9D\x84\x9E \xE2\x80\xA8 \x7F\"\n"
        "}\n";
    EXPECT_EQ(RegistryJSON::encode(value), expected);
    // The canonical bytes read back as the same tree, and write again unchanged.
    EXPECT_EQ(RegistryJSON::parse(expected, "x", 10000), value);
}

// A top-level scalar also gets the trailing newline. An empty container nested inside another is
// indented to its own level.
TEST(RegistryJSONEncode, TopLevelValues) {
    EXPECT_EQ(RegistryJSON::encode(JSONValue()), "null\n");
    EXPECT_EQ(RegistryJSON::encode(JSONValue(-7)), "-7\n");
    EXPECT_EQ(RegistryJSON::encode(JSONValue("a/b")), "\"a/b\"\n");
    EXPECT_EQ(RegistryJSON::encode(JSONValue(Array{})), "[\n\n]\n");
    EXPECT_EQ(RegistryJSON::encode(JSONValue(Object{})), "{\n\n}\n");
    EXPECT_EQ(RegistryJSON::encode(JSONValue(Array{Array{}})), "[\n  [\n\n  ]\n]\n");
}

// Unlike the canonical form, the compact form escapes "/" as "\/". It still sorts keys, and it
// writes empty containers as {} and [].
TEST(RegistryJSONEncode, CompactFormHasNoWhiteSpaceAndEscapesSlashes) {
    const JSONValue value = JSONValue::object({
        {"b", Array{JSONValue(1), JSONValue(true), JSONValue()}},
        {"a", "x/y \"q\"\n"},
        {"e", Object{}},
        {"f", Array{}},
    });
    EXPECT_EQ(RegistryJSON::encodeCompact(value), R"({"a":"x\/y \"q\"\n","b":[1,true,null],"e":{},"f":[]})");
    EXPECT_EQ(RegistryJSON::parse(RegistryJSON::encodeCompact(value), "x", 1000), value);
}

TEST(RegistryJSONEncode, TextIsRepairedToValidUTF8) {
    // "\xFE" and "\xFF" both become U+FFFD; the member that sorted first stays.
    const JSONValue value = JSONValue::object({{"\xFF", 2},
                                               {"\xFE", 1},
                                               {"z", "a\xC3"
                                                     "b\xED\xA0\x80"}});
    // The truncated "\xC3" becomes one U+FFFD and the encoded surrogate "\xED\xA0\x80" becomes
    // three. "\xFE" sorts before "\xFF", so its value 1 is the one kept. "z" (0x7A) is written
    // before the repaired key, which starts with 0xEF.
    EXPECT_EQ(RegistryJSON::encode(value), "{\n"
                                           "  \"z\" : \"a\xEF\xBF\xBD"
                                           "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\n"
                                           "  \"\xEF\xBF\xBD\" : 1\n"
                                           "}\n");
}

// 0.5 parses without complaint, but encoding it fails. The error is named "value", not after the
// document the tree came from.
TEST(RegistryJSONEncode, FractionalNumbersHaveNoCanonicalForm) {
    const JSONValue tree = RegistryJSON::parse(R"({"opacity": 0.5})", "theme.json", 100);
    try {
        RegistryJSON::encode(tree);
        ADD_FAILURE();
    } catch (const RegistryError& error) {
        EXPECT_EQ(error, RegistryError::malformed("value", "it could not be encoded."));
    }
}

// A record with a `toJSON` method, which `encode` accepts directly.
struct Config {
    std::string registry;
    std::optional<std::string> publicKey;

    // The "publicKey" member is added only when the key is set, so an unset key leaves no member
    // rather than a null.
    JSONValue toJSON() const {
        JSONValue::Object members{{"registry", registry}, {"schemaVersion", 1}};
        if (publicKey) {
            members.emplace("publicKey", *publicKey);
        }
        return members;
    }
};

// Sorting puts "publicKey" before "registry", whatever order the members were added in.
TEST(RegistryJSONEncode, RecordsThroughTheirJSONForm) {
    EXPECT_EQ(RegistryJSON::encode(Config{"https://r.example/x", std::nullopt}),
              "{\n  \"registry\" : \"https://r.example/x\",\n  \"schemaVersion\" : 1\n}\n");
    EXPECT_EQ(RegistryJSON::encode(Config{"r", "k"}),
              "{\n  \"publicKey\" : \"k\",\n  \"registry\" : \"r\",\n  \"schemaVersion\" : 1\n}\n");
}

} // namespace
} // namespace corvel
