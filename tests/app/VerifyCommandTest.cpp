// corvel verify over the whole command line: the report in both forms for
// identical, modified and missing files, the exit codes with and without
// --strict, the refusals, and which error wins when many files fail at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

const std::string kModifiedHeading = "\nModified locally (expected when you customise a component):\n";
const std::string kRestore = "Restore them with `corvel add <id>`.\n";

// velin-button (two files) and its dependency velin-core (one file), installed.
struct Installed : test::CommandFixture {
    // Publishes velin-button with its dependency velin-core and adds velin-button, so three files
    // (two plus one) are installed and locked.
    Installed() {
        publish("1.0.0",
                {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}}),
                 test::component("velin-button",
                                 {{"Button/Button.swift", "struct B {}\n"}, {"Button/Style.swift", "s\n"}},
                                 {"velin-core"})});
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
        EXPECT_EQ(run({"add", "velin-button"}).exitCode, 0);
    }
};

// A lock recording the given components (each with its files, written to disk
// with the content given) and themes, built by hand.
struct HandLock {
    std::vector<LockedItem> items;
    std::vector<LockedTheme> themes;

    // Writes the bytes to disk and returns the matching hash and size, so disk and lock agree
    // until a test changes either side.
    ManifestFile file(const test::CommandFixture& f, const std::string& path, const std::string& bytes) {
        f.write(path, bytes);
        return ManifestFile{path, RegistryHash::sha256(bytes), static_cast<int64_t>(bytes.size())};
    }
    void item(const std::string& id, std::vector<ManifestFile> files) {
        // Every item is recorded at version 1.0.0 with the same fixed fields; only its identifier
        // and files differ.
        items.push_back(LockedItem{id, "1.0.0", "primitive", true, {}, "digest", std::move(files)});
    }
    void theme(const test::CommandFixture& f, const std::string& id, const std::string& path) {
        // Each theme file holds the same two bytes, and its hash is recorded as written.
        const ManifestFile written = file(f, path, "{}");
        themes.push_back(LockedTheme{id, "1.0.0", path, written.sha256});
    }
    void save(const test::CommandFixture& f) const {
        // Encodes the lock with the fixture's identity and overwrites any lock that init or an add
        // left behind.
        f.write("corvel.lock.json", RegistryJSON::encode(ProjectLock(f.identity(), items, themes).toJSON()));
    }
};

// Each case starts from a freshly installed project, changes it, runs verify, and checks stdout,
// exit code and that verify wrote nothing.
TEST(VerifyCommand, ReportsIdenticalModifiedAndMissingFilesInLockOrder) {
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> change;
        std::vector<std::string> arguments;
        int exitCode;
        std::string standardOutput;
    };
    const auto edit = [](const std::string& path) {
        return [path](const test::CommandFixture& f) { f.write(path, "mine\n"); };
    };
    // Modifies one file of each component and removes a third, so all three files are reported and
    // none stays identical.
    const auto both = [](const test::CommandFixture& f) {
        f.write(kit("Core/Tokens.swift"), "mine\n");
        f.write(kit("Button/Style.swift"), "mine\n");
        fs::remove(f.project / kit("Button/Button.swift"));
    };
    // The summary line of an untouched installation: two components, no themes, three identical
    // files.
    const std::string summary3 = "2 components, 0 themes: 3 files identical to the registry version.\n";
    // Modified files alone give exit 0 unless --strict is set, which turns them into 4; a missing
    // file gives 4 without --strict.
    const Case cases[] = {
        {"all identical", [](const test::CommandFixture&) {}, {"verify"}, 0, summary3},
        {"all identical, strict", [](const test::CommandFixture&) {}, {"verify", "--strict"}, 0, summary3},
        {"modified",
         edit(kit("Core/Tokens.swift")),
         {"verify"},
         0,
         "2 components, 0 themes: 2 files identical to the registry version.\n" + kModifiedHeading + "  " +
             kit("Core/Tokens.swift") + "\n"},
        {"modified, strict",
         edit(kit("Core/Tokens.swift")),
         {"verify", "--strict"},
         4,
         "2 components, 0 themes: 2 files identical to the registry version.\n" + kModifiedHeading + "  " +
             kit("Core/Tokens.swift") + "\n"},
        // Lock order: velin-button before velin-core, each component's files in lock order.
        {"modified and missing",
         both,
         {"verify"},
         4,
         "2 components, 0 themes: 0 files identical to the registry version.\n" + kModifiedHeading + "  " +
             kit("Button/Style.swift") + "\n  " + kit("Core/Tokens.swift") + "\n\nMissing:\n  " +
             kit("Button/Button.swift") + "\n" + kRestore},
        {"a modified file that is now empty",
         [](const test::CommandFixture& f) { f.write(kit("Button/Style.swift"), ""); },
         {"verify"},
         0,
         "2 components, 0 themes: 2 files identical to the registry version.\n" + kModifiedHeading + "  " +
             kit("Button/Style.swift") + "\n"},
        {"missing file and a missing folder",
         [](const test::CommandFixture& f) {
             // Removing the whole folder lists each of its files as missing, in lock order, rather
             // than failing on the absent directory.
             fs::remove_all(f.project / kit("Button"));
             fs::remove(f.project / kit("Core/Tokens.swift"));
         },
         {"verify"},
         4,
         "2 components, 0 themes: 0 files identical to the registry version.\n\nMissing:\n  " +
             kit("Button/Button.swift") + "\n  " + kit("Button/Style.swift") + "\n  " +
             kit("Core/Tokens.swift") + "\n" + kRestore},
    };
    for (const Case& c : cases) {
        Installed f;
        // A precondition check that the installation really starts with all three files identical.
        ASSERT_EQ(f.run({"verify"}).standardOutput, summary3);
        c.change(f);
        // Taken after the change, so any write by verify itself would fail the comparison.
        const auto before = test::snapshot(f.project);
        const CLIOutcome outcome = f.run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, c.standardOutput) << c.name;
        EXPECT_EQ(outcome.standardError, "") << c.name;
        EXPECT_EQ(test::snapshot(f.project), before) << c.name;
    }
}

TEST(VerifyCommand, JsonResult) {
    Installed f;
    f.write(kit("Button/Style.swift"), "mine\n");
    fs::remove(f.project / kit("Core/Tokens.swift"));
    // ok follows the exit code: false whenever verify exits 4.
    const auto expected = [](bool ok, bool strict, int64_t identical, std::vector<std::string> modified,
                             std::vector<std::string> missing) {
        return CLI::encode(
            JSONValue::object({{"command", "verify"},
                               {"ok", ok},
                               {"result", JSONValue::object({{"identical", identical},
                                                             {"missing", JSONValue::strings(missing)},
                                                             {"modified", JSONValue::strings(modified)},
                                                             {"strict", strict}})}}));
    };
    CLIOutcome outcome = f.run({"verify", "--json"});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.standardOutput,
              expected(false, false, 1, {kit("Button/Style.swift")}, {kit("Core/Tokens.swift")}));

    // Restoring the exact installed bytes makes the file identical again, so only the modified
    // file is left and the identical count rises to 2.
    f.write(kit("Core/Tokens.swift"), "let a = 1\n");
    outcome = f.run({"verify", "--json", "--strict"});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.standardOutput, expected(false, true, 2, {kit("Button/Style.swift")}, {}));
    // The same state without --strict passes: ok true and exit 0, though the modified file is
    // still listed.
    outcome = f.run({"verify", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardOutput, expected(true, false, 2, {kit("Button/Style.swift")}, {}));

    // No lock: nothing to look at, and the empty arrays in their canonical form.
    fs::remove(f.project / "corvel.lock.json");
    outcome = f.run({"verify", "--json", "--strict"});
    EXPECT_EQ(outcome.exitCode, 0);
    // The literal shows the exact text of an empty array: a blank line between the brackets.
    EXPECT_EQ(outcome.standardOutput, "{\n  \"command\" : \"verify\",\n  \"ok\" : true,\n  \"result\" : {\n"
                                      "    \"identical\" : 0,\n    \"missing\" : [\n\n    ],\n"
                                      "    \"modified\" : [\n\n    ],\n    \"strict\" : true\n  }\n}\n");
}

// Identical equals components minus one modified plus themes minus one missing: for 3 and 2 that
// is 2 + 1 = 3, for 1 and 2 it is 0 + 1 = 1.
TEST(VerifyCommand, EachCountTakesItsOwnPluralAndThemeFilesComeLast) {
    struct Case {
        int components;
        int themes;
        const char* summary;
    };
    const Case cases[] = {
        {0, 0, "0 components, 0 themes: 0 files identical to the registry version.\n"},
        {1, 2, "1 component, 2 themes: 1 file identical to the registry version.\n"},
        {2, 1, "2 components, 1 theme: 1 file identical to the registry version.\n"},
        {3, 2, "3 components, 2 themes: 3 files identical to the registry version.\n"},
        {1, 0, "1 component, 0 themes: 0 files identical to the registry version.\n"},
    };
    for (const Case& c : cases) {
        test::CommandFixture f;
        ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
        HandLock lock;
        // One theme is missing, one component file modified, so that the
        // number of identical files differs from both other counts.
        for (int i = 0; i < c.components; ++i) {
            const std::string id = "part-" + std::to_string(i);
            // The lock records the hash of these bytes, and the first component's file is
            // overwritten afterwards, which makes it modified.
            ManifestFile file = lock.file(f, kit(id + "/A.swift"), "a\n");
            if (i == 0)
                f.write(file.path, "mine\n");
            lock.item(id, {file});
        }
        for (int i = 0; i < c.themes; ++i)
            lock.theme(f, "theme-" + std::to_string(i), "Themes/theme-" + std::to_string(i) + ".json");
        if (c.themes > 0)
            fs::remove(f.project / "Themes/theme-0.json");
        lock.save(f);

        const CLIOutcome outcome = f.run({"verify"});
        std::string expected = c.summary;
        if (c.components > 0)
            expected += kModifiedHeading + "  " + kit("part-0/A.swift") + "\n";
        if (c.themes > 0)
            expected += "\nMissing:\n  Themes/theme-0.json\n" + kRestore;
        EXPECT_EQ(outcome.standardOutput, expected) << c.summary;
        EXPECT_EQ(outcome.exitCode, c.themes > 0 ? 4 : 0) << c.summary;
    }
}

// The recorded sizes only tell how much there is to hash: any value the lock
// can hold, however large or negative, leaves the files' checks as they are.
TEST(VerifyCommand, RecordedSizesAtTheLimitsOfTheirRange) {
    test::CommandFixture f;
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    HandLock lock;
    // Five files with recorded sizes at both ends of the 64-bit range and at -1; only the fifth
    // file is then edited on disk.
    const int64_t sizes[] = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min(), -1, std::numeric_limits<int64_t>::max()};
    std::vector<ManifestFile> files;
    for (const int64_t size : sizes) {
        files.push_back(lock.file(f, kit("Part/F" + std::to_string(files.size())), "x\n"));
        // Only the recorded size changes; the hash still matches the bytes written just before.
        files.back().bytes = size;
    }
    lock.item("part", std::move(files));
    lock.save(f);
    // Makes F4 the one modified file, so four of the five remain identical whatever their recorded
    // sizes say.
    f.write(kit("Part/F4"), "mine\n");

    const CLIOutcome outcome = f.run({"verify"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "1 component, 0 themes: 4 files identical to the registry version.\n" +
                                          kModifiedHeading + "  " + kit("Part/F4") + "\n");
}

// Each case runs with --strict, once as plain text and once as JSON; in text only the start of
// stderr is compared, because some messages go on with details that depend on the system.
TEST(VerifyCommand, RefusalsReportOnlyTheError) {
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> prepare;
        int exitCode;
        std::string standardError;
    };
    const Case cases[] = {
        {"no configuration, a lock present",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.json"); }, 6,
         "error: No corvel.json in "},
        {"a directory in the way",
         [](const test::CommandFixture& f) {
             fs::remove(f.project / kit("Button/Style.swift"));
             // A directory now stands where the lock expects a file, which is refused, not
             // reported as modified or missing.
             fs::create_directories(f.project / kit("Button/Style.swift"));
         },
         7, "error: Unsafe path \"" + kit("Button/Style.swift") + "\": a directory is in the way.\n"},
        {"a symbolic link on the way",
         [](const test::CommandFixture& f) {
             // The files stay reachable through the link, yet a link anywhere along the path is
             // refused.
             fs::rename(f.project / kit("Core"), f.project / "Elsewhere");
             fs::create_directory_symlink(f.project / "Elsewhere", f.project / kit("Core"));
         },
         7, "error: Unsafe path \"" + kit("Core/Tokens.swift") + "\": \"Core\" is a symbolic link.\n"},
        {"a lock that is not JSON", [](const test::CommandFixture& f) { f.write("corvel.lock.json", "{"); },
         7, "error: corvel.lock.json cannot be read: "},
        // A check that cannot read what it checks never passes as one with nothing to check.
        {"a lock that is there but cannot be read", test::makeLockUnreadable, 1, test::unreadableLockError},
        {"a directory at the lock", test::putDirectoryAtLock, 7, test::directoryAtLockError},
        {"a file that is not a regular file",
         [](const test::CommandFixture& f) {
             // A FIFO in place of a locked file is not hashed; the run stops with exit 1.
             fs::remove(f.project / kit("Core/Tokens.swift"));
             test::makeFifo(f.project / kit("Core/Tokens.swift"));
         },
         1, "error: Unexpected error: not a regular file"},
    };
    for (const Case& c : cases) {
        Installed f;
        c.prepare(f);
        for (const bool json : {false, true}) {
            std::vector<std::string> arguments = {"verify", "--strict"};
            if (json)
                arguments.push_back("--json");
            const CLIOutcome outcome = f.run(arguments);
            EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
            if (json) {
                // In JSON form stdout must begin with the error object, whatever the case.
                EXPECT_EQ(outcome.standardOutput.rfind("{\n  \"error\" : {\n", 0), 0u)
                    << outcome.standardOutput;
            } else {
                EXPECT_EQ(outcome.standardOutput, "") << c.name;
                EXPECT_EQ(outcome.standardError.rfind(c.standardError, 0), 0u)
                    << c.name << ": " << outcome.standardError;
            }
        }
    }
}

// Enough bytes to hash on several threads: whichever failing file is looked
// at first, the error reported is that of the first failing file in lock order.
TEST(VerifyCommand, TheFirstFailingFileInLockOrderIsTheErrorReported) {
    const auto directory = [](const test::CommandFixture& f, const std::string& path) {
        fs::remove(f.project / path);
        fs::create_directories(f.project / path);
        return "error: Unsafe path \"" + path + "\": a directory is in the way.\n";
    };
    const auto link = [](const test::CommandFixture& f, const std::string& path) {
        fs::remove(f.project / path);
        // The link target is relative and does not exist; the message names only the link's own
        // file name.
        fs::create_symlink("elsewhere", f.project / path);
        return "error: Unsafe path \"" + path + "\": \"" + fs::path(path).filename().string() +
               "\" is a symbolic link.\n";
    };
    using Fault = std::function<std::string(const test::CommandFixture&, const std::string&)>;
    struct Case {
        int first;
        Fault firstFault;
        int second;
        Fault secondFault;
    };
    // Index pairs into the 400 paths: the first always precedes the second in lock order, both
    // within one component and across components, at either end of the list.
    const Case cases[] = {
        {150, directory, 170, link},  {150, link, 170, directory}, {3, link, 390, directory},
        {0, directory, 1, directory}, {398, link, 399, directory},
    };
    for (const Case& c : cases) {
        test::CommandFixture f;
        ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
        HandLock lock;
        std::vector<std::string> paths;
        for (int component = 0; component < 20; ++component) {
            std::vector<ManifestFile> files;
            for (int file = 0; file < 20; ++file) {
                std::string path = "P";
                path.append(std::to_string(component)).append("/F").append(std::to_string(file));
                // Each file's size differs by its index, so no two files in a component hold equal
                // bytes.
                files.push_back(lock.file(f, kit(path), std::string(65536 + file, 'x')));
                paths.push_back(files.back().path);
            }
            lock.item("part-" + std::to_string(component), std::move(files));
        }
        lock.save(f);
        ASSERT_EQ(f.run({"verify"}).standardOutput,
                  "20 components, 0 themes: 400 files identical to the registry version.\n");

        // The message expected is the one the earlier fault produces; the later fault only
        // competes with it.
        const std::string expected = c.firstFault(f, paths[c.first]);
        c.secondFault(f, paths[c.second]);
        // Several runs are needed to catch an error choice that depends on which thread finishes
        // first.
        for (int run = 0; run < 5; ++run) {
            const CLIOutcome outcome = f.run({"verify"});
            EXPECT_EQ(outcome.standardError, expected) << c.first << " then " << c.second;
            EXPECT_EQ(outcome.exitCode, 7);
            EXPECT_EQ(outcome.standardOutput, "");
        }
    }
}

} // namespace
} // namespace corvel
