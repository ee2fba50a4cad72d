/*
 * Checks the component manifest record against one small fixed example: the content digest taken
 * when it is built, the registry paths it derives, its canonical JSON text in both directions, the
 * error each malformed document raises, and equality and hashing of its nested records.
 * smallManifest builds the example, and smallManifestBytes spells out the exact text the encoder
 * must write for it, with the file digest and the content digest spliced in. The other tests edit
 * that text to make absent, null, unknown or mistyped members. decodeManifest fixes the document
 * label, so expected errors can be built with the same name.
 */
#include "registry/ComponentManifest.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

// Sixty-four 'a' characters, the length of a hex SHA-256 digest, used as the recorded digest of
// the one file; it is not the hash of any real bytes.
const std::string a64(64, 'a');

// Uses the same label that every expected error in DecodingErrors is built with, and the library's
// document size limit.
ComponentManifest decodeManifest(std::string_view bytes) {
    return RegistryJSON::decode<ComponentManifest>(bytes, "Manifest \"velin-chip\"",
                                                   RegistryJSON::maximumDocumentBytes);
}

// minimumOS is given with macOS first while the canonical text lists iOS first, so the round trip
// also shows that the map is written in key order.
ComponentManifest smallManifest() {
    return ComponentManifest(1, "velin-chip", "Chip", "1.0.0", "A \"chip\".", "primitive", "display",
                             {"iOS", "macOS"}, {{"macOS", "14.0"}, {"iOS", "17.0"}},
                             {{"velin-core", "1.0.0"}}, {}, {{"Chip/Chip.swift", a64, 12}}, "MIT", {"Chip"},
                             {{"Basic", "Chip(\"a\")\n"}}, {}, {{"1.0.0", "2026-01-02", {"First release."}}});
}

// The expected text has its keys sorted at every level, " : " between key and value, two-space
// indents, an empty array as a bracket pair around a blank line, and a final line feed. The
// content digest is computed from smallManifest's files, so it follows any change made to them.
std::string smallManifestBytes() {
    const std::string digest = RegistryHash::contentDigest(smallManifest().files);
    return R"({
  "accessibility" : [

  ],
  "category" : "display",
  "changelog" : [
    {
      "changes" : [
        "First release."
      ],
      "date" : "2026-01-02",
      "version" : "1.0.0"
    }
  ],
  "dependencies" : [
    {
      "id" : "velin-core",
      "version" : "1.0.0"
    }
  ],
  "description" : "A \"chip\".",
  "examples" : [
    {
      "code" : "Chip(\"a\")\n",
      "title" : "Basic"
    }
  ],
  "files" : [
    {
      "bytes" : 12,
      "path" : "Chip/Chip.swift",
      "sha256" : ")" +
           a64 + R"("
    }
  ],
  "frameworks" : [

  ],
  "id" : "velin-chip",
  "kind" : "primitive",
  "license" : "MIT",
  "minimumOS" : {
    "iOS" : "17.0",
    "macOS" : "14.0"
  },
  "name" : "Chip",
  "platforms" : [
    "iOS",
    "macOS"
  ],
  "schemaVersion" : 1,
  "sha256" : ")" +
           digest + R"(",
  "symbols" : [
    "Chip"
  ],
  "version" : "1.0.0"
}
)";
}

// sha256 is computed once, from files, inside the constructor; changing files afterwards leaves
// the stored value as it was.
TEST(ComponentManifest, ConstructorComputesTheDigestOnce) {
    ComponentManifest manifest = smallManifest();
    EXPECT_EQ(manifest.sha256, RegistryHash::contentDigest(manifest.files));
    const std::string digest = manifest.sha256;
    manifest.files.push_back({"Other.swift", a64, 1});
    EXPECT_EQ(manifest.sha256, digest) << "assigning files later leaves the digest";
}

// Every path starts at components/<id>/<version>; the manifest sits in that directory and each
// file's bytes sit under files/ followed by the file's own path.
TEST(ComponentManifest, RegistryPaths) {
    const ComponentManifest manifest = smallManifest();
    EXPECT_EQ(manifest.directory(), "components/velin-chip/1.0.0");
    EXPECT_EQ(manifest.manifestPath(), "components/velin-chip/1.0.0/manifest.json");
    EXPECT_EQ(manifest.registryPath({"Folder/Name.swift", "", 0}),
              "components/velin-chip/1.0.0/files/Folder/Name.swift");
}

// Encoding must match the hand-written text byte for byte, and decoding that same text must give
// back a record equal to the fixture.
TEST(ComponentManifest, CanonicalBytesAndRoundTrip) {
    const std::string bytes = smallManifestBytes();
    EXPECT_EQ(RegistryJSON::encode(smallManifest()), bytes);
    EXPECT_EQ(decodeManifest(bytes), smallManifest());
}

// Decoding keeps whatever digest the document stores, even text that is no digest at all.
// Inserting at offset 2, just after "{\n", puts an unknown member first, and encoding the result
// shows that it was not kept.
TEST(ComponentManifest, DecodingKeepsTheStoredDigestAndDropsUnknownKeys) {
    std::string bytes = smallManifestBytes();
    const std::string digest = smallManifest().sha256;
    bytes.replace(bytes.find(digest), digest.size(), "not a digest");
    bytes.insert(2, "\"future\" : {\"x\" : [1]},\n");
    const ComponentManifest manifest = decodeManifest(bytes);
    EXPECT_EQ(manifest.sha256, "not a digest");
    EXPECT_EQ(RegistryJSON::encode(manifest).find("future"), std::string::npos);
}

// An absent key and an explicit null both decode to an empty category, and encoding an empty
// category leaves the key out, giving exactly the text with that line erased.
TEST(ComponentManifest, CategoryAbsentOrNull) {
    std::string bytes = smallManifestBytes();
    const std::string category = "  \"category\" : \"display\",\n";
    const auto at = bytes.find(category);
    ASSERT_NE(at, std::string::npos);
    std::string absent = bytes, null = bytes;
    absent.erase(at, category.size());
    null.replace(at, category.size(), "  \"category\" : null,\n");

    ComponentManifest expected = smallManifest();
    expected.category.reset();
    EXPECT_EQ(decodeManifest(absent), expected);
    EXPECT_EQ(decodeManifest(null), expected);
    EXPECT_EQ(RegistryJSON::encode(expected), absent);
}

// Each case breaks one member of the canonical text and expects a malformed error whose detail
// names the place, using dotted field names and [n] for array positions.
TEST(ComponentManifest, DecodingErrors) {
    const std::string bytes = smallManifestBytes();
    // Cuts from the member's line up to the next line that begins a root member; searching for a
    // line feed followed by exactly two spaces and a quote skips the deeper lines inside the
    // member's value. It needs a later root member to stop at.
    const auto without = [&](const std::string& member) {
        const auto at = bytes.find("  \"" + member + "\" : ");
        const auto end = bytes.find("\n  \"", at + 1);
        return bytes.substr(0, at) + bytes.substr(end + 1);
    };
    // Replaces the first occurrence of from, in out when it is given and in the canonical text
    // otherwise.
    const auto replaced = [&](const std::string& from, const std::string& to, std::string out = "") {
        if (out.empty())
            out = bytes;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    const auto malformed = [](std::string detail) {
        return RegistryError::malformed("Manifest \"velin-chip\"", detail);
    };
    // The third case also drops files, yet the expected error names the mistyped platforms and not
    // the missing files.
    const std::pair<std::string, RegistryError> cases[] = {
        {without("examples"), malformed("missing field \"examples\" at the root.")},
        {without("accessibility"), malformed("missing field \"accessibility\" at the root.")},
        {replaced("[\n    \"iOS\",\n    \"macOS\"\n  ]", "1", without("files")),
         malformed("wrong type at platforms.")},
        {replaced("\"bytes\" : 12", "\"bytes\" : \"12\""), malformed("wrong type at files.[0].bytes.")},
        {replaced("\"iOS\" : \"17.0\"", "\"iOS\" : 17"), malformed("wrong type at minimumOS.iOS.")},
        {replaced("\"First release.\"", "null"), malformed("missing value at changelog.[0].changes.[0].")},
        {replaced("\"id\" : \"velin-core\",", ""), malformed("missing field \"id\" at dependencies.[0].")},
    };
    // On a failure the trace prints the whole broken document, so the case can be told from the
    // others.
    for (const auto& [document, expected] : cases) {
        SCOPED_TRACE(document);
        EXPECT_EQ(thrown<RegistryError>([&] { decodeManifest(document); }), expected);
    }
}

// Lists compare element by element in order, while minimumOS compares as a map: refilling it in
// another insertion order leaves the records equal.
TEST(ComponentManifest, Equality) {
    const ComponentManifest manifest = smallManifest();
    ComponentManifest reordered = manifest;
    std::swap(reordered.platforms[0], reordered.platforms[1]);
    EXPECT_NE(reordered, manifest) << "lists compare in order";

    ComponentManifest refilled = manifest;
    refilled.minimumOS.clear();
    refilled.minimumOS["iOS"] = "17.0";
    refilled.minimumOS["macOS"] = "14.0";
    EXPECT_EQ(refilled, manifest) << "minimumOS compares as a map";
}

// How many different values a hash set keeps of the given records.
template <class Record> std::size_t distinctCount(std::initializer_list<Record> records) {
    // Equal records collapse in the set only if they also hash alike, so the count shows that
    // hashing agrees with equality.
    return std::unordered_set<Record>(records).size();
}

// In each list the first two records are equal and the third differs in one field. The fourth
// change lists the same changes in another order and counts as distinct, which gives 3.
TEST(ComponentManifest, RecordsAreHashableLikeTheirEquality) {
    EXPECT_EQ(distinctCount<ManifestFile>({{"A.swift", "x", 1}, {"A.swift", "x", 1}, {"A.swift", "x", 2}}),
              2u);
    EXPECT_EQ(distinctCount<ManifestDependency>({{"a", "1.0.0"}, {"a", "1.0.0"}, {"b", "1.0.0"}}), 2u);
    EXPECT_EQ(distinctCount<ManifestExample>({{"T", "code"}, {"T", "code"}, {"T", "other"}}), 2u);
    EXPECT_EQ(distinctCount<ManifestChange>({{"1.0.0", "2026-01-01", {"a", "b"}},
                                             {"1.0.0", "2026-01-01", {"a", "b"}},
                                             {"1.0.0", "2026-01-01", {"a"}},
                                             {"1.0.0", "2026-01-01", {"b", "a"}}}),
              3u);
}

} // namespace
} // namespace corvel
