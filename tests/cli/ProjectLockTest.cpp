/*
 * Tests ProjectLock in memory: the rules validate checks and the order in which it reports the
 * first failure, and the lookups item, theme and owner. It also checks the owners index and set
 * for items and themes, which replaces each entry with the same id and keeps the list sorted. The
 * helpers give each item a digest and file checksums that are SHA-256 of its own id or path. A
 * fresh sample therefore passes validation, and each case changes only what it tests.
 */
#include "cli/ProjectLock.h"

#include <gtest/gtest.h>

#include "support/ThrownError.h"

#include <functional>
#include <optional>

#include "cli/CLIError.h"
#include "registry/RegistryHash.h"

namespace corvel {
namespace {

std::string sum(std::string_view bytes) {
    // Gives the checksum in the form validate expects, so an unchanged sample passes.
    return RegistryHash::sha256(bytes);
}

LockedItem lockedItem(std::string id, std::vector<std::string> paths = {}) {
    // Every helper item has version 1.0.0, is requested and has no dependencies. Each of its files
    // gets a byte count of 3.
    LockedItem item{id, "1.0.0", "custom-velin", true, {}, sum(id), {}};
    for (auto& path : paths)
        item.files.push_back({path, sum(path), 3});
    return item;
}

LockedTheme lockedTheme(std::string id) {
    return {id, "1.0.0", "Themes/" + id + ".json", sum(id)};
}

// The cases index into exactly this shape: the first item has two files, the second has one, and
// there is one theme.
ProjectLock sampleLock() {
    return ProjectLock(
        "https://registry.example/registry",
        {lockedItem("velin-button", {"Sources/Velin/Button.swift", "Sources/Velin/ButtonStyle.swift"}),
         lockedItem("velin-core", {"Sources/Velin/Core.swift"})},
        {lockedTheme("ocean")});
}

/// The error `validate` throws, normalised as the command line shows it; none when it passes.
std::optional<CLIError> failure(const ProjectLock& lock) {
    return reportedError([&] { lock.validate(); });
}

CLIError invalidChecksum(std::string id) {
    return CLIError("invalid_lock", "corvel.lock.json holds an invalid checksum for " + id + ".",
                    std::nullopt, std::nullopt, ExitCode::invalidData);
}

struct Case {
    const char* name;
    std::function<void(ProjectLock&)> change;
    std::optional<CLIError> expected;
};

// validate checks the schema first. Then, item by item, it checks the id and the version, then
// each file's path before that file's checksum. Items are checked before themes, and a theme's id
// before its path. The last case shows that the registry, kind, digest, dependencies, byte counts,
// duplicates, and a theme's checksum and version are not checked.
TEST(ProjectLock, ValidationRulesInOrder) {
    const Case cases[] = {
        {"valid", [](ProjectLock&) {}, std::nullopt},
        {"schema first",
         [](ProjectLock& l) {
             // The bad id is never reached, because the schema is checked first.
             l.schemaVersion = 2;
             l.items[0].id = "Bad";
         },
         CLIError("unsupported_schema",
                  "corvel.lock.json uses schema version 2, which this version does not support.",
                  std::nullopt, std::nullopt, ExitCode::invalidData)},
        {"upper-case item id", [](ProjectLock& l) { l.items[1].id = "Velin-core"; },
         CLIError(RegistryError::invalidIdentifier("Velin-core"))},
        {"item version before files",
         [](ProjectLock& l) {
             l.items[0].version = "1.0";
             // The version error is reported, although the path is unsafe too.
             l.items[0].files[0].path = "/etc/passwd";
         },
         CLIError(RegistryError::invalidVersion("1.0"))},
        {"second file's checksum after the first file and the second path",
         [](ProjectLock& l) { l.items[0].files[1].sha256 = std::string(64, 'A'); },
         invalidChecksum("velin-button")},
        {"path before checksum within a file",
         [](ProjectLock& l) {
             // Within one file, the unsafe path is reported before its empty checksum.
             l.items[0].files[1].path = "a/../b";
             l.items[0].files[1].sha256 = "";
         },
         CLIError(RegistryError::unsafePath("a/../b", "it contains \"..\""))},
        {"a bad checksum of an earlier file wins over a later unsafe path",
         [](ProjectLock& l) {
             // The first file's bad checksum is reached before the second file's empty path.
             l.items[0].files[0].sha256 = "";
             l.items[0].files[1].path = "";
         },
         invalidChecksum("velin-button")},
        {"items before themes",
         [](ProjectLock& l) {
             l.themes[0].id = "Ocean";
             // A bad item checksum is reported ahead of an invalid theme id.
             l.items[1].files[0].sha256 = "x";
         },
         invalidChecksum("velin-core")},
        {"theme id before path",
         [](ProjectLock& l) {
             l.themes[0].id = "Ocean";
             l.themes[0].path = "/x";
         },
         CLIError(RegistryError::invalidIdentifier("Ocean"))},
        {"theme path", [](ProjectLock& l) { l.themes[0].path = "Themes/"; },
         CLIError(RegistryError::unsafePath("Themes/", "it has an empty component"))},
        {"nothing else is checked",
         [](ProjectLock& l) {
             // None of these changes makes validate fail.
             l.registry = "";
             l.items[0].kind = "nonsense";
             l.items[0].digest = "";
             l.items[0].dependencies = {"Not An Id"};
             l.items[0].files[0].bytes = -5;
             l.items.push_back(l.items[0]);
             l.themes[0].sha256 = "";
             l.themes[0].version = "latest";
             l.themes.push_back(l.themes[0]);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectLock lock = sampleLock();
        c.change(lock);
        EXPECT_EQ(failure(lock), c.expected);
    }
}

TEST(ProjectLock, ConstructorAndEmptyLock) {
    // The constructor sets schemaVersion to 1, and equality compares the registry too.
    const ProjectLock empty("r", {}, {});
    EXPECT_EQ(empty.schemaVersion, 1);
    EXPECT_EQ(empty.registry, "r");
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.themes.empty());
    EXPECT_NE(empty, ProjectLock("s", {}, {}));
}

// item and theme return the first exact match. Case and whitespace matter, and items and themes
// are searched separately.
TEST(ProjectLock, LookupsTakeTheFirstExactMatch) {
    ProjectLock lock = sampleLock();
    LockedItem second = lockedItem("velin-core");
    second.version = "2.0.0";
    lock.items.push_back(second);

    ASSERT_NE(lock.item("velin-core"), nullptr);
    EXPECT_EQ(lock.item("velin-core")->version, "1.0.0");
    EXPECT_EQ(lock.item("Velin-Core"), nullptr);
    EXPECT_EQ(lock.item("velin-core "), nullptr);
    EXPECT_EQ(lock.item("ocean"), nullptr) << "themes are not items";
    EXPECT_EQ(lock.theme("velin-core"), nullptr);
    ASSERT_NE(lock.theme("ocean"), nullptr);
    EXPECT_EQ(lock.theme("ocean")->path, "Themes/ocean.json");
}

TEST(ProjectLock, OwnerIgnoresCase) {
    ProjectLock lock = sampleLock();
    // The second path is "Sources/Velin/Core.swift" in lower case, so velin-core and velin-kit
    // both claim it.
    lock.items.push_back(lockedItem("velin-kit", {"Sources/Kit.swift", "sources/velin/core.swift"}));

    ASSERT_NE(lock.owner("SOURCES/VELIN/BUTTONSTYLE.SWIFT"), nullptr);
    EXPECT_EQ(lock.owner("SOURCES/VELIN/BUTTONSTYLE.SWIFT")->id, "velin-button");
    // When two items claim the same path in different case, the earlier item in the list owns it.
    EXPECT_EQ(lock.owner("sources/velin/core.swift")->id, "velin-core")
        << "the first component in list order";
    // U+212A KELVIN SIGN lower-cases to "k": a byte-wise or ASCII-only comparison misses it.
    ASSERT_NE(lock.owner("Sources/\u212Ait.swift"), nullptr);
    EXPECT_EQ(lock.owner("Sources/\u212Ait.swift")->id, "velin-kit");
    EXPECT_EQ(lock.owner("Sources/Velin/Other.swift"), nullptr);
    EXPECT_EQ(lock.owner("Themes/ocean.json"), nullptr) << "theme files have no owner component";

    // The index answers every question the same way.
    const auto owners = lock.owners();
    for (const char* path : {"SOURCES/VELIN/BUTTONSTYLE.SWIFT", "sources/velin/core.swift",
                             "Sources/\u212Ait.swift", "Sources/Velin/Other.swift", "Themes/ocean.json"}) {
        const auto found = owners.find(ProjectLock::ownerKey(path));
        EXPECT_EQ(found == owners.end() ? nullptr : found->second, lock.owner(path)) << path;
    }
}

std::vector<std::string> ids(const std::vector<LockedItem>& items) {
    // Renders each entry as "id@version", so order and duplicates are both visible.
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.id + "@" + item.version);
    return out;
}

TEST(ProjectLock, SetReplacesAndSortsStably) {
    ProjectLock lock("r", {lockedItem("velin-buttons"), lockedItem("velin-button")}, {});
    // Sorted by bytes, '-' (0x2D) comes before 's', so velin-button-group sorts between
    // velin-button and velin-buttons.
    lock.set(lockedItem("velin-button-group"));
    EXPECT_EQ(ids(lock.items), (std::vector<std::string>{"velin-button@1.0.0", "velin-button-group@1.0.0",
                                                         "velin-buttons@1.0.0"}));

    // A hand-edited lock may list an id twice: set leaves one entry, the new one, and keeps the
    // relative order of entries that share another id.
    auto version = [](LockedItem item, std::string v) {
        item.version = std::move(v);
        return item;
    };
    ProjectLock edited("r",
                       {version(lockedItem("b"), "1.0.0"), version(lockedItem("a"), "1.0.0"),
                        version(lockedItem("b"), "2.0.0"), version(lockedItem("a"), "2.0.0"),
                        version(lockedItem("a1"), "1.0.0")},
                       {});
    // Both "a" entries are removed and the new one inserted. The two "b" entries keep their order,
    // 1.0.0 then 2.0.0.
    edited.set(version(lockedItem("a"), "3.0.0"));
    EXPECT_EQ(ids(edited.items), (std::vector<std::string>{"a@3.0.0", "a1@1.0.0", "b@1.0.0", "b@2.0.0"}));

    // Hyphen before digits before letters.
    ProjectLock order("r", {}, {});
    // '-' (0x2D) sorts before '0' (0x30), and digits before letters. "a" comes first as the
    // shorter prefix.
    for (const char* id : {"a", "a-b", "a1", "ab", "a0"})
        order.set(lockedItem(id));
    EXPECT_EQ(ids(order.items),
              (std::vector<std::string>{"a@1.0.0", "a-b@1.0.0", "a0@1.0.0", "a1@1.0.0", "ab@1.0.0"}));
}

TEST(ProjectLock, SetTheme) {
    // Both "sand" entries are replaced by the one new entry, which sorts after "ocean".
    ProjectLock lock("r", {}, {lockedTheme("sand"), lockedTheme("ocean"), lockedTheme("sand")});
    LockedTheme sand = lockedTheme("sand");
    sand.version = "2.0.0";
    lock.set(sand);
    ASSERT_EQ(lock.themes.size(), 2u);
    EXPECT_EQ(lock.themes[0].id, "ocean");
    EXPECT_EQ(lock.themes[1], sand);
}

} // namespace
} // namespace corvel
