/*
 * Tests that RegistryValidator::validate checks a component manifest and a registry index rule by
 * rule in a fixed order and throws the RegistryError of the first rule broken. Each table case
 * starts from a fresh valid document from validManifest or validIndex, applies one change, and
 * compares failure's result with the expected error or std::nullopt. Cases that break two rules at
 * once fix which rule is checked first. setFiles keeps the content digest in step with the file
 * list, so file rules can be tested without tripping the digest rule.
 */
#include "registry/RegistryValidator.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"

namespace corvel {
namespace {

using Manifest = ComponentManifest;

// The valid documents use these values as checksums, so the validator must accept the result as a
// well-formed SHA-256. Different inputs give distinct checksums.
std::string sum(std::string_view bytes) {
    return RegistryHash::sha256(bytes);
}

// Builds texts with a known number of user-perceived characters out of multi-byte pieces, so
// length rules can be tested apart from byte counts.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The checksum is the hash of the path, so each file has a distinct, well-formed checksum. The
// default size of 10 is inside the accepted range.
ManifestFile file(std::string path, int64_t bytes = 10) {
    return {path, sum(path), bytes};
}

// Passes every rule, as the "valid" case shows. Its digest is not passed to the constructor, yet
// it matches the two files. Every manifest case keeps the id unless it tests the id, so invalid()
// can name that id.
Manifest validManifest() {
    return Manifest(1, "velin-button", "Velin Button", "1.2.0", "A button.", "custom-velin", "controls",
                    {"iOS"}, {{"iOS", "17.0"}}, {{"velin-core", "1.0.0"}}, {"SwiftUI"},
                    {file("VelinButton.swift"), file("Styles/ButtonStyle.swift")}, "MIT", {"VelinButton"},
                    {{"Basic", "VelinButton()"}}, {"VoiceOver label"}, {{"1.2.0", "2026-01-01", {"First."}}});
}

/// The error `validate` throws, or none.
template <typename Document> std::optional<RegistryError> failure(const Document& document) {
    // Only RegistryError is caught. Any other exception escapes and fails the test, and returning
    // normally maps to std::nullopt.
    try {
        RegistryValidator::validate(document);
        return std::nullopt;
    } catch (const RegistryError& e) {
        return e;
    }
}

/// Sets the files and recomputes the digest, so that only the rule under test can fail.
void setFiles(Manifest& m, std::vector<ManifestFile> files) {
    // Without recomputing the digest, every file change would also break the digest rule. Because
    // that rule is checked after the file rules, the error would often be the same, but the "wrong
    // digest" case relies on the digest being consistent everywhere else.
    m.files = std::move(files);
    m.sha256 = RegistryHash::contentDigest(m.files);
}

// Wraps a detail sentence in the invalid-manifest error for the valid manifest's id.
RegistryError invalid(std::string detail) {
    return RegistryError::invalidManifest("velin-button", detail);
}

// change edits a fresh valid manifest, and expected is std::nullopt where the edited manifest must
// still pass.
struct ManifestCase {
    const char* name;
    std::function<void(Manifest&)> change;
    std::optional<RegistryError> expected;
};

// The order these cases fix is: schema, id, version, name, description, kind, licence, file count
// (1 to 96), dependency count (up to 32), and every path. Then come each file's checksum and size
// in list order, the content digest, and each dependency's id, version, self-reference and repeat
// in list order. The descriptive list lengths come last.
TEST(RegistryValidator, ManifestRulesInOrder) {
    // Three emoji joined by two zero-width joiners form one grapheme cluster of 18 UTF-8 bytes.
    // Eighty of them are 1440 bytes and 400 scalars, yet still pass a limit of 80 characters.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one character, five scalars
    std::vector<ManifestFile> many(96);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = file("F" + std::to_string(i) + ".swift");

    const ManifestCase cases[] = {
        {"valid", [](Manifest&) {}, std::nullopt},
        {"schema before the id",
         [](Manifest& m) {
             // Schema is reported before the bad id, and the label shows the id as "BadId": the
             // line feed is dropped from the quoted text.
             m.schemaVersion = 2;
             m.id = "Bad\nId";
         },
         RegistryError::unsupportedSchema("Manifest \"BadId\"", 2)},
        {"id before the version",
         [](Manifest& m) {
             m.id = "Velin";
             m.version = "1.0";
         },
         RegistryError::invalidIdentifier("Velin")},
        {"version before the name",
         [](Manifest& m) {
             m.version = "1.0";
             m.name = "";
         },
         RegistryError::invalidVersion("1.0")},
        {"empty name", [](Manifest& m) { m.name = ""; }, invalid("the name must have 1 to 80 characters.")},
        {"81 characters", [](Manifest& m) { m.name = std::string(81, 'n'); },
         invalid("the name must have 1 to 80 characters.")},
        {"80 characters of five scalars each pass", [&](Manifest& m) { m.name = repeat(family, 80); },
         std::nullopt},
        {"CR LF counts as one character", [](Manifest& m) { m.name = repeat("\r\n", 80); }, std::nullopt},
        {"name before description",
         [](Manifest& m) {
             m.name = std::string(81, 'n');
             m.description = std::string(601, 'd');
         },
         invalid("the name must have 1 to 80 characters.")},
        {"empty description passes", [](Manifest& m) { m.description = ""; }, std::nullopt},
        {"600 characters pass", [&](Manifest& m) { m.description = repeat(family, 600); }, std::nullopt},
        {"601 characters", [&](Manifest& m) { m.description = repeat("e\u0301", 601); },
         invalid("the description exceeds 600 characters.")},
        {"description before kind",
         [](Manifest& m) {
             m.description = std::string(601, 'd');
             m.kind = "x";
         },
         invalid("the description exceeds 600 characters.")},
        {"kind is exact text", [](Manifest& m) { m.kind = "Native-Wrapper"; },
         invalid("unknown kind \"Native-Wrapper\".")},
        {"kind is clipped", [](Manifest& m) { m.kind = "a\tb" + std::string(200, 'k'); },
         invalid("unknown kind \"ab" + std::string(118, 'k') + "\".")},
        {"kind before licence",
         [](Manifest& m) {
             m.kind = "theme";
             m.license = "mit";
         },
         invalid("unknown kind \"theme\".")},
        {"licence is exact text", [](Manifest& m) { m.license = "mit"; },
         invalid("unexpected licence \"mit\".")},
        {"licence before file count",
         [](Manifest& m) {
             m.license = "";
             // An empty licence is reported before an empty file list.
             setFiles(m, {});
         },
         invalid("unexpected licence \"\".")},
        {"no file", [](Manifest& m) { setFiles(m, {}); }, invalid("it lists no file.")},
        {"96 files pass", [&](Manifest& m) { setFiles(m, many); }, std::nullopt},
        {"97 files",
         [&](Manifest& m) {
             auto files = many;
             files.push_back(file("Extra.swift"));
             setFiles(m, files);
         },
         invalid("it lists more than 96 files.")},
        {"32 dependencies pass",
         [](Manifest& m) {
             m.dependencies.clear();
             for (int i = 0; i < 32; ++i)
                 m.dependencies.push_back({"dep-" + std::to_string(i), "1.0.0"});
         },
         std::nullopt},
        {"33 dependencies, counted before any path",
         [](Manifest& m) {
             // Thirty-three dependencies with bad ids and a path that escapes upward still report
             // only the count, so both counts are checked before any dependency or path is read.
             m.dependencies.assign(33, {"Bad", "x"});
             setFiles(m, {file("../escape.swift")});
         },
         invalid("it lists more than 32 dependencies.")},
        {"unsafe path", [](Manifest& m) { setFiles(m, {file("a/../b.swift")}); },
         RegistryError::unsafePath("a/../b.swift", "it contains \"..\"")},
        {"collision before any checksum",
         [](Manifest& m) {
             // Paths that differ only in letter case collide. Their "BAD" checksums and negative
             // sizes are never reached, because every path is checked before any checksum.
             setFiles(m, {{"Sources/A.swift", "BAD", -1}, {"sources/a.swift", "BAD", -1}});
         },
         RegistryError::pathCollision("Sources/A.swift", "sources/a.swift")},
        {"paths before checksums",
         [](Manifest& m) {
             // The first file's empty checksum and negative size go unreported, while the second
             // file's DEL character in its path is reported. This shows all paths are checked
             // before the first checksum.
             setFiles(m, {{"A.swift", "", -1}, {"A\x7f.swift", "", 1}});
         },
         RegistryError::unsafePath("A\x7f.swift", "it contains a control character")},
        {"checksum before size in one file",
         [](Manifest& m) {
             // Within one file, the checksum comes before the size.
             setFiles(m, {{"A.swift", "", -1}});
         },
         invalid("the checksum of \"A.swift\" is not a SHA-256.")},
        {"upper-case checksum",
         [](Manifest& m) {
             // Sixty-four upper-case hex digits are refused, so checksums must be lower case. The
             // size of 2000000 is also out of range but is never reached.
             setFiles(m, {{"A.swift", std::string(64, 'A'), 2000000}});
         },
         invalid("the checksum of \"A.swift\" is not a SHA-256.")},
        {"size of the first file before checksum of the second",
         [](Manifest& m) {
             // Files are checked one after another with all of a file's fields before the next. So
             // the first file's bad size wins over the second file's bad checksum.
             setFiles(m, {file("A.swift", -1), {"B.swift", "x", 1}});
         },
         invalid("the size of \"A.swift\" is out of range.")},
        {"size over the limit", [](Manifest& m) { setFiles(m, {file("A.swift", 1048577)}); },
         invalid("the size of \"A.swift\" is out of range.")},
        {"sizes 0 and 1048576 pass",
         [](Manifest& m) {
             // The size range is inclusive at both ends: 0 and 1048576 bytes pass, and 1048577
             // fails. A path without an extension is accepted.
             setFiles(m, {file("A.swift", 0), file("B", 1048576)});
         },
         std::nullopt},
        {"digest compared only after every file passed",
         [](Manifest& m) {
             // This edit bypasses setFiles, so the stored digest is stale and "0" as well. The
             // third file's checksum is still reported, because the digest is compared only after
             // every file passed.
             m.files.push_back({"C.swift", "nope", 1});
             m.sha256 = "0";
         },
         invalid("the checksum of \"C.swift\" is not a SHA-256.")},
        {"wrong digest", [](Manifest& m) { m.files[0].sha256 = sum("other"); },
         invalid("the content digest does not match the file list.")},
        {"digest ignores the order of the files", [](Manifest& m) { std::swap(m.files[0], m.files[1]); },
         std::nullopt},
        {"digest before dependencies",
         [](Manifest& m) {
             // An all-zero digest that does not match is reported before the self-dependency.
             m.sha256 = std::string(64, '0');
             m.dependencies = {{"velin-button", "1.0.0"}};
         },
         invalid("the content digest does not match the file list.")},
        {"dependency id",
         [](Manifest& m) {
             // A dependency's id is checked before its version.
             m.dependencies = {{"Core", "x"}};
         },
         RegistryError::invalidIdentifier("Core")},
        {"dependency version",
         [](Manifest& m) {
             m.dependencies = {{"velin-core", "1.0"}};
         },
         RegistryError::invalidVersion("1.0")},
        {"self-dependency",
         [](Manifest& m) {
             // A dependency on the manifest itself is reported as a cycle naming the id twice.
             m.dependencies = {{"velin-button", "1.0.0"}};
         },
         RegistryError::dependencyCycle({"velin-button", "velin-button"})},
        {"repeated dependency with another version",
         [](Manifest& m) {
             // Repeats are matched by id alone. The third entry repeats the first even with
             // another version, and the message names the repeated id.
             m.dependencies = {{"velin-core", "1.0.0"}, {"velin-x", "1.0.0"}, {"velin-core", "2.0.0"}};
         },
         invalid("dependency \"velin-core\" is listed twice.")},
        {"a broken later dependency is reported after an earlier repeat",
         [](Manifest& m) {
             // Dependencies are processed one at a time, so the repeat found at the second entry
             // is reported before the third entry's bad id.
             m.dependencies = {{"a", "1.0.0"}, {"a", "1.0.0"}, {"B", "1.0.0"}};
         },
         invalid("dependency \"a\" is listed twice.")},
        {"dependencies before descriptive lists",
         [](Manifest& m) {
             m.dependencies = {{"velin-button", "1.0.0"}};
             m.symbols.assign(257, "s");
         },
         RegistryError::dependencyCycle({"velin-button", "velin-button"})},
        {"256 symbols, 16 examples, 32 notes, 256 changes pass",
         [](Manifest& m) {
             // Each descriptive list limit is inclusive: these counts sit exactly at the limits,
             // and one more fails.
             m.symbols.assign(256, "s");
             m.examples.assign(16, {"t", "c"});
             m.accessibility.assign(32, "a");
             m.changelog.assign(256, {"1.0.0", "d", {}});
         },
         std::nullopt},
        {"257 symbols", [](Manifest& m) { m.symbols.assign(257, "s"); },
         invalid("a descriptive list is too long.")},
        {"17 examples",
         [](Manifest& m) {
             m.examples.assign(17, {"t", "c"});
         },
         invalid("a descriptive list is too long.")},
        {"33 notes", [](Manifest& m) { m.accessibility.assign(33, "a"); },
         invalid("a descriptive list is too long.")},
        {"257 changes",
         [](Manifest& m) {
             // The changelog version "1" is not checked; only the length of the list matters.
             m.changelog.assign(257, {"1", "d", {}});
         },
         invalid("a descriptive list is too long.")},
        {"fields outside the rules are not looked at",
         [](Manifest& m) {
             // None of these fields is checked, so even empty or malformed values pass.
             m.category = "\n";
             m.platforms = {"", "Nope"};
             m.minimumOS = {{"", "not a version"}};
             m.frameworks = {"../x"};
             m.symbols = {""};
             m.changelog = {{"x", "", {""}}};
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manifest m = validManifest();
        c.change(m);
        EXPECT_EQ(failure(m), c.expected);
    }
}

// The description is "Manifest", then the quoted id, then "is invalid:", then the detail sentence.
TEST(RegistryValidator, ManifestMessages) {
    Manifest m = validManifest();
    m.kind = "Native-Wrapper";
    EXPECT_EQ(failure(m)->description(),
              "Manifest \"velin-button\" is invalid: unknown kind \"Native-Wrapper\".");
}

// Only the four listed kinds are accepted, with exact case and hyphens, and the licence must be
// exactly "MIT".
TEST(RegistryValidator, KindsAndLicencesAreExactWords) {
    const std::pair<std::function<void(Manifest&)>, std::optional<RegistryError>> cases[] = {
        {[](Manifest& m) { m.kind = "native-wrapper"; }, std::nullopt},
        {[](Manifest& m) { m.kind = "custom-velin"; }, std::nullopt},
        {[](Manifest& m) { m.kind = "content-component"; }, std::nullopt},
        {[](Manifest& m) { m.kind = "primitive"; }, std::nullopt},
        {[](Manifest& m) { m.kind = "Primitive"; }, invalid("unknown kind \"Primitive\".")},
        {[](Manifest& m) { m.kind = "native_wrapper"; }, invalid("unknown kind \"native_wrapper\".")},
        {[](Manifest& m) { m.kind = ""; }, invalid("unknown kind \"\".")},
        {[](Manifest& m) { m.license = "mit"; }, invalid("unexpected licence \"mit\".")},
        {[](Manifest& m) { m.license = "Apache-2.0"; }, invalid("unexpected licence \"Apache-2.0\".")},
    };
    for (const auto& [change, expected] : cases) {
        Manifest m = validManifest();
        change(m);
        SCOPED_TRACE(m.kind + " " + m.license);
        EXPECT_EQ(failure(m), expected);
    }
}

// Builds an index entry whose latest version is the last one listed. Each version gets a row with
// the path prefix/id/version/manifest.json and the checksum sum(id + version).
RegistryIndexEntry entry(std::string id, std::string prefix, std::vector<std::string> versions) {
    RegistryIndexEntry e{id, "Name", "primitive", std::nullopt, "Summary", versions.back(), {}};
    for (const auto& v : versions)
        e.versions.push_back({v, prefix + "/" + id + "/" + v + "/manifest.json", sum(id + v)});
    return e;
}

// An item and a theme share an id, which passes because repeats are counted separately within
// items and within themes.
RegistryIndex validIndex() {
    return {1,
            "Corvel",
            "https://example.invalid",
            "MIT",
            {entry("velin-button", "components", {"1.0.0", "1.1.0"}),
             entry("velin-core", "components", {"1.0.0"})},
            {entry("velin-button", "themes", {"2.0.0"})}};
}

// Wraps a detail sentence in the malformed-index error.
RegistryError index(std::string detail) {
    return RegistryError::malformed("The registry index", detail);
}

struct IndexCase {
    const char* name;
    std::function<void(RegistryIndex&)> change;
    std::optional<RegistryError> expected;
};

// The order these cases fix is: schema, then the item and theme counts (up to 512 each), then
// items in list order before themes. Each entry is checked for its id, its repeat, and a row for
// its latest version, and then each row's version, path and checksum, plus version repeats within
// that entry.
TEST(RegistryValidator, IndexRulesInOrder) {
    // Gives each entry a distinct id with one valid version, so that only the count can break a
    // rule.
    const auto many = [](std::size_t count) {
        std::vector<RegistryIndexEntry> entries;
        for (std::size_t i = 0; i < count; ++i)
            entries.push_back(entry("e" + std::to_string(i), "t", {"1.0.0"}));
        return entries;
    };
    const IndexCase cases[] = {
        {"valid, with an item and a theme sharing an id", [](RegistryIndex&) {}, std::nullopt},
        {"schema before the counts",
         [&](RegistryIndex& x) {
             // Schema 0 is reported before the 513 items.
             x.schemaVersion = 0;
             x.items = many(513);
         },
         RegistryError::unsupportedSchema("The registry index", 0)},
        {"512 items and 512 themes pass",
         [&](RegistryIndex& x) {
             x.items = many(512);
             x.themes = many(512);
         },
         std::nullopt},
        {"513 items", [&](RegistryIndex& x) { x.items = many(513); }, index("it lists too many entries.")},
        {"513 themes with valid items", [&](RegistryIndex& x) { x.themes = many(513); },
         index("it lists too many entries.")},
        {"counts before any entry",
         [&](RegistryIndex& x) {
             // The second entry's bad id goes unreported while the themes are over their count, so
             // both counts are checked before any entry.
             x.items[0].id = "Bad";
             x.themes = many(513);
         },
         index("it lists too many entries.")},
        {"item id", [](RegistryIndex& x) { x.items[1].id = "Velin Core"; },
         RegistryError::invalidIdentifier("Velin Core")},
        {"items before themes",
         [](RegistryIndex& x) {
             // The broken theme id is not reached, because the item's missing latest row is
             // reported first.
             x.themes[0].id = "T";
             x.items[1].latest = "9.9.9";
         },
         index("item \"velin-core\" has no entry for its latest version.")},
        {"repeated item", [](RegistryIndex& x) { x.items.push_back(x.items[0]); },
         index("item \"velin-button\" is listed twice.")},
        {"repeated theme", [](RegistryIndex& x) { x.themes.push_back(x.themes[0]); },
         index("theme \"velin-button\" is listed twice.")},
        {"repeat before a later broken entry",
         [](RegistryIndex& x) {
             // Items are checked in list order: the first copy's repeat is reported before the
             // later entry with the bad id "X".
             x.items.push_back(x.items[0]);
             x.items.push_back(x.items[0]);
             x.items.back().id = "X";
         },
         index("item \"velin-button\" is listed twice.")},
        {"no version at all", [](RegistryIndex& x) { x.items[0].versions.clear(); },
         index("item \"velin-button\" has no entry for its latest version.")},
        {"latest not published, even with a broken row",
         [](RegistryIndex& x) {
             // The latest check comes before the rows, so the "bad" checksum in an existing row is
             // never reported.
             x.items[1].latest = "1.1.0";
             x.items[1].versions[0].sha256 = "bad";
         },
         index("item \"velin-core\" has no entry for its latest version.")},
        {"latest compared as exact text", [](RegistryIndex& x) { x.items[1].latest = "1.0.0 "; },
         index("item \"velin-core\" has no entry for its latest version.")},
        {"row version",
         [](RegistryIndex& x) {
             // A row's version is checked before its path.
             x.items[0].versions[0].version = "1.0";
             x.items[0].versions[0].path = "/abs";
         },
         RegistryError::invalidVersion("1.0")},
        {"row path before checksum",
         [](RegistryIndex& x) {
             // The absolute path is reported before the empty checksum.
             x.items[0].versions[0].path = "/abs";
             x.items[0].versions[0].sha256 = "";
         },
         RegistryError::unsafePath("/abs", "it is absolute")},
        {"upper-case checksum",
         [](RegistryIndex& x) { x.themes[0].versions[0].sha256 = std::string(64, 'F'); },
         index("theme \"velin-button\" has an invalid version entry.")},
        {"repeated version", [](RegistryIndex& x) { x.items[0].versions.push_back(x.items[0].versions[0]); },
         index("item \"velin-button\" has an invalid version entry.")},
        {"a repeated version in another entry is fine",
         [](RegistryIndex& x) { x.items[1].versions[0].version = "1.1.0", x.items[1].latest = "1.1.0"; },
         std::nullopt},
        {"fields outside the rules are not looked at",
         [](RegistryIndex& x) {
             x.name = "";
             x.homepage = "not a url";
             x.license = "none";
             x.items[0].kind = "nope";
             x.items[0].name = "";
             x.items[0].summary = std::string(5000, 's');
             // The latest version need not be the highest one listed, and a row's path is not
             // compared with the entry's id or prefix.
             x.items[0].latest = "1.0.0"; // not the highest
             x.items[0].versions[0].path = "themes/other/9/theme.json";
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryIndex x = validIndex();
        c.change(x);
        EXPECT_EQ(failure(x), c.expected);
    }
}

TEST(RegistryValidator, IndexMessage) {
    RegistryIndex x = validIndex();
    x.items.push_back(x.items[0]);
    // The description is "The registry index cannot be read:" followed by the detail sentence.
    EXPECT_EQ(failure(x)->description(),
              "The registry index cannot be read: item \"velin-button\" is listed twice.");
}

} // namespace
} // namespace corvel
