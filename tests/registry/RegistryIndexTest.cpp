/*
 * Tests RegistryIndex as it passes through RegistryJSON: canonical encoding, round trips, lenient
 * decoding, error reporting on decode, and the item, theme and version lookups. smallIndex() and
 * smallIndexBytes hold the same index as a struct and as canonical text. Encoding sorts keys, uses
 * " : " separators and a trailing newline, and omits an absent category. Decoding ignores unknown
 * keys and reports the first problem in field declaration order, with a dotted path.
 */
#include "registry/RegistryIndex.h"

#include <gtest/gtest.h>

#include "registry/RegistryJSON.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

const std::string a64(64, 'a');
const std::string b64(64, 'b');

// Every decode in this file goes through this helper, so error messages say "The registry index"
// and the document limit is RegistryJSON::maximumDocumentBytes.
RegistryIndex decodeIndex(std::string_view bytes) {
    return RegistryJSON::decode<RegistryIndex>(bytes, "The registry index",
                                               RegistryJSON::maximumDocumentBytes);
}

// Fields in declaration order: schemaVersion, name, homepage, license, items, themes. Each entry
// holds id, name, kind, category, summary, latest and versions, and each version holds version,
// path and sha256. The theme's category is nullopt.
RegistryIndex smallIndex() {
    return {1,
            "Corvel",
            "https://example.invalid/kit",
            "MIT",
            {{"velin-button",
              "Button",
              "custom-velin",
              "controls",
              "A button.",
              "1.0.0",
              {{"1.0.0", "components/velin-button/1.0.0/manifest.json", a64}}}},
            {{"ocean",
              "Ocean",
              "theme",
              std::nullopt,
              "Blue.",
              "2.0.0",
              {{"2.0.0", "themes/ocean/2.0.0/theme.json", b64}}}}};
}

// Keys are alphabetical at every level, so "homepage" comes before "items". The theme has no
// "category" key because its category is absent.
const std::string smallIndexBytes = R"({
  "homepage" : "https://example.invalid/kit",
  "items" : [
    {
      "category" : "controls",
      "id" : "velin-button",
      "kind" : "custom-velin",
      "latest" : "1.0.0",
      "name" : "Button",
      "summary" : "A button.",
      "versions" : [
        {
          "path" : "components/velin-button/1.0.0/manifest.json",
          "sha256" : ")" + a64 + R"(",
          "version" : "1.0.0"
        }
      ]
    }
  ],
  "license" : "MIT",
  "name" : "Corvel",
  "schemaVersion" : 1,
  "themes" : [
    {
      "id" : "ocean",
      "kind" : "theme",
      "latest" : "2.0.0",
      "name" : "Ocean",
      "summary" : "Blue.",
      "versions" : [
        {
          "path" : "themes/ocean/2.0.0/theme.json",
          "sha256" : ")" + b64 + R"(",
          "version" : "2.0.0"
        }
      ]
    }
  ]
}
)";

TEST(RegistryIndex, CanonicalBytesAndRoundTrip) {
    EXPECT_EQ(RegistryJSON::encode(smallIndex()), smallIndexBytes);
    EXPECT_EQ(decodeIndex(smallIndexBytes), smallIndex());

    // An empty array encodes as "[", a blank line and an indented "]", and it decodes back to the
    // same empty index.
    const RegistryIndex empty{1, "", "", "", {}, {}};
    const std::string emptyBytes = RegistryJSON::encode(empty);
    EXPECT_EQ(
        emptyBytes,
        "{\n  \"homepage\" : \"\",\n  \"items\" : [\n\n  ],\n  \"license\" : \"\",\n  \"name\" : \"\",\n"
        "  \"schemaVersion\" : 1,\n  \"themes\" : [\n\n  ]\n}\n");
    EXPECT_EQ(decodeIndex(emptyBytes), empty);
}

TEST(RegistryIndex, CategoryNullOrAbsentAndUnknownKeysDropped) {
    // The path "p" and sha256 "s" decode without complaint: decoding checks types only, not
    // formats. "extra" is an unknown key inside a version.
    const std::string entry = R"("id":"x","name":"X","kind":"primitive","summary":"","latest":"1.0.0",)"
                              R"("versions":[{"version":"1.0.0","path":"p","sha256":"s","extra":[1,{}]}])";
    // schemaVersion 2 and the unknown "future" object decode without error, so decoding neither
    // checks the schema nor stops at unknown keys.
    const std::string head =
        R"({"schemaVersion":2,"name":"","homepage":"","license":"","themes":[],"future":{"a":1},)";
    const RegistryIndex absent = decodeIndex(head + R"("items":[{)" + entry + "}]}");
    const RegistryIndex null = decodeIndex(head + R"("items":[{"category":null,)" + entry + "}]}");
    ASSERT_EQ(absent.items.size(), 1u);
    EXPECT_EQ(absent.items[0].category, std::nullopt);
    EXPECT_EQ(absent, null);
    EXPECT_EQ(absent.schemaVersion, 2) << "the schema is the validator's business";

    // Re-encoding drops the unknown keys and the null category, and the result decodes back equal
    // to the original.
    const std::string written = RegistryJSON::encode(null);
    EXPECT_EQ(written.find("category"), std::string::npos);
    EXPECT_EQ(written.find("extra"), std::string::npos);
    EXPECT_EQ(written.find("future"), std::string::npos);
    EXPECT_EQ(decodeIndex(written), absent);

    // "" is a present category, so it must not compare equal to nullopt.
    RegistryIndex withCategory = absent;
    withCategory.items[0].category = "";
    EXPECT_NE(withCategory, absent) << "an empty category is not an absent one";
}

TEST(RegistryIndex, DecodingErrorsFollowDeclarationOrder) {
    const auto malformed = [](std::string detail) {
        return RegistryError::malformed("The registry index", detail);
    };
    // The rows show the order: a string or 1.5 for schemaVersion is a type or value error, and a
    // missing schemaVersion is reported before the missing name. Inside an item, a bad category
    // comes before the missing latest and versions. A null path is a "missing value", not a
    // "missing field". Array indices appear in the path as ".[0]".
    const std::pair<std::string, RegistryError> cases[] = {
        {R"({"schemaVersion":"1","name":"","homepage":"","license":"","items":[],"themes":[]})",
         malformed("wrong type at schemaVersion.")},
        {R"({"schemaVersion":1.5,"name":"","homepage":"","license":"","items":[],"themes":[]})",
         malformed("invalid value at schemaVersion.")},
        {R"({"themes":[],"items":[],"license":"","homepage":""})",
         malformed("missing field \"schemaVersion\" at the root.")},
        {R"({"schemaVersion":1,"homepage":"","items":[]})", malformed("missing field \"name\" at the root.")},
        {R"({"schemaVersion":1,"name":"","homepage":"","license":"","items":[{"versions":[],"summary":""}]})",
         malformed("missing field \"id\" at items.[0].")},
        {R"({"schemaVersion":1,"name":"","homepage":"","license":"","items":[{"id":"a","name":"","kind":"",)"
         R"("category":5,"summary":""}],"themes":[]})",
         malformed("wrong type at items.[0].category.")},
        {R"({"schemaVersion":1,"name":"","homepage":"","license":"","items":[{"id":"a","name":"","kind":"",)"
         R"("summary":"","versions":[]}],"themes":[]})",
         malformed("missing field \"latest\" at items.[0].")},
        {R"({"schemaVersion":1,"name":"","homepage":"","license":"","items":[{"id":"a","name":"","kind":"",)"
         R"("summary":"","latest":"1","versions":[{"version":"1","path":null}]}],"themes":[]})",
         malformed("missing value at items.[0].versions.[0].path.")},
        {R"({"schemaVersion":1,"name":"","homepage":"","license":"","items":[],"themes":{}})",
         malformed("wrong type at themes.")},
        {R"([])", malformed("wrong type at the root.")},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(thrown<RegistryError>([&] { decodeIndex(bytes); }), expected);
    }
}

TEST(RegistryIndex, LookupsAreExactAndTakeTheFirst) {
    RegistryIndex index = smallIndex();
    // A second entry with the same id, plus a second "1.0.0" version appended to the first entry,
    // checks that lookups return the first match.
    RegistryIndexEntry second = index.items[0];
    second.name = "Second";
    second.versions.push_back({"1.0.0", "second", a64});
    index.items.push_back(second);
    index.items[0].versions.push_back({"1.0.0", "duplicate", a64});

    // item() returns a pointer, nullptr when nothing matches. The match is exact: case and spaces
    // count, and items and themes are searched separately.
    ASSERT_NE(index.item("velin-button"), nullptr);
    EXPECT_EQ(index.item("velin-button")->name, "Button");
    EXPECT_EQ(index.item("Velin-Button"), nullptr);
    EXPECT_EQ(index.item(" velin-button"), nullptr);
    EXPECT_EQ(index.item("ocean"), nullptr) << "themes are not items";
    EXPECT_EQ(index.theme("velin-button"), nullptr) << "items are not themes";
    ASSERT_NE(index.theme("ocean"), nullptr);

    const RegistryIndexEntry& entry = index.items[0];
    ASSERT_NE(entry.version("1.0.0"), nullptr);
    EXPECT_EQ(entry.version("1.0.0")->path, "components/velin-button/1.0.0/manifest.json");
    EXPECT_EQ(entry.version("1.0"), nullptr) << "no version parsing";
    // The pointer points at versions[0] itself, not at the "duplicate" appended after it.
    EXPECT_EQ(entry.version(entry.latest), &entry.versions[0]);
    // A default entry has no versions, so even an empty string finds nothing.
    EXPECT_EQ(RegistryIndexEntry{}.version(""), nullptr);
}

} // namespace
} // namespace corvel
