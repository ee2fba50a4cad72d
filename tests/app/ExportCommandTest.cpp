// export: both formats with and without --theme, --output and --overwrite,
// the module import, names taken from inside the theme file, the refusals,
// a failure at every commit step, and theme add and export waiting for the
// project's lock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "install/FileChange.h"
#include "install/FileTransaction.h"
#include "install/ProjectDirectoryLock.h"
#include "kit/VelinThemeCodec.h"
#include "kit/VelinThemeSwiftExporter.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::themePath;

// Theme folder of the fixture's configuration, where theme files are installed and where outputs
// go when --output is not given.
const std::string kThemes = "Sources/App/VelinKit/CustomThemes";

// The expected Swift output, produced by calling the exporter directly on the decoded theme file.
// Passing nullopt leaves out the import line, as in the test where velin-foundation is installed.
std::string swiftSource(const std::string& themeFile, const std::optional<std::string>& moduleImport) {
    return VelinThemeSwiftExporter::source(VelinThemeCodec::decode(themeFile), moduleImport);
}

// ocean and my-brand installed.
struct Installed : test::ThemeFixture {
    Installed() { EXPECT_EQ(run({"theme", "add", "ocean", "my-brand"}).exitCode, 0); }
};

TEST(ExportCommand, SwiftForEveryThemeAndJsonForOne) {
    Installed f;
    Snapshot expected = test::snapshot(f.project);

    // Every installed theme in lock order; the kit reached through its umbrella module.
    const std::string brandSwift = kThemes + "/VelinTheme+MyBrand.swift";
    const std::string oceanSwift = kThemes + "/VelinTheme+OceanTheme.swift";
    CLIOutcome outcome = f.run({"export", "--format", "swift"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // Both Swift files are written, my-brand's before ocean's.
    EXPECT_EQ(outcome.standardOutput, "wrote " + brandSwift + "\nwrote " + oceanSwift + "\n");
    expected[brandSwift] = swiftSource(f.brand, "CorvelKit");
    expected[oceanSwift] = swiftSource(f.ocean, "CorvelKit");
    EXPECT_NE(expected[oceanSwift].find("\nimport CorvelKit\n"), std::string::npos);
    EXPECT_EQ(test::snapshot(f.project), expected);

    // The same export again: the files already hold these bytes and are written anyway.
    outcome = f.run({"export", "--format", "swift", "--theme", "ocean", "--json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              CLI::encode(JSONValue::object(
                  {{"command", "export"},
                   {"ok", true},
                   {"result", JSONValue::object(
                                  {{"format", "swift"}, {"written", JSONValue::strings({oceanSwift})}})}})));
    EXPECT_EQ(test::snapshot(f.project), expected);

    // JSON into another folder: canonical theme JSON without a final line feed.
    outcome = f.run({"export", "--format", "json", "--theme", "my-brand", "--output", "Exports/Themes"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "wrote Exports/Themes/my-brand.export.json\n");
    const std::string json = f.read("Exports/Themes/my-brand.export.json");
    EXPECT_EQ(json, VelinThemeCodec::encode(VelinThemeCodec::decode(f.brand)));
    EXPECT_EQ(json.back(), '}');
    expected["Exports/Themes/my-brand.export.json"] = json;
    EXPECT_EQ(test::snapshot(f.project), expected);

    // Without --output, next to the installed theme files.
    ASSERT_EQ(f.run({"export", "--format", "json"}).exitCode, 0);
    EXPECT_EQ(f.read(kThemes + "/ocean.export.json"),
              VelinThemeCodec::encode(VelinThemeCodec::decode(f.ocean)));
}

TEST(ExportCommand, TheKitsFoundationInTheProjectDropsTheModuleImport) {
    Installed f;
    // Once velin-foundation is installed as source, the exported Swift no longer imports
    // CorvelKit.
    ASSERT_EQ(f.run({"add", "velin-foundation"}).exitCode, 0);
    ASSERT_EQ(f.run({"export", "--format", "swift", "--theme", "ocean"}).exitCode, 0);
    const std::string source = f.read(kThemes + "/VelinTheme+OceanTheme.swift");
    EXPECT_EQ(source, swiftSource(f.ocean, std::nullopt));
    EXPECT_EQ(source.find("import CorvelKit"), std::string::npos);
}

TEST(ExportCommand, OutputChangedByHandIsReplacedOnlyWithOverwrite) {
    Installed f;
    ASSERT_EQ(f.run({"export", "--format", "swift"}).exitCode, 0);
    const std::string path = kThemes + "/VelinTheme+OceanTheme.swift";
    f.write(path, "// mine\n");
    const Snapshot edited = test::snapshot(f.project);

    CLIOutcome outcome = f.run({"export", "--format", "swift"});
    // Exit 3 comes with no change at all: even my-brand's unchanged file is not rewritten, because
    // the snapshot still equals `edited`.
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardError,
              "error: " + path +
                  " already exists with different content. Nothing was changed.\nhint: "
                  "Use --overwrite to replace it.\n");
    EXPECT_EQ(test::snapshot(f.project), edited);

    outcome = f.run({"export", "--format", "swift", "--overwrite"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(f.read(path), swiftSource(f.ocean, "CorvelKit"));
}

TEST(ExportCommand, NamesComeFromInsideTheThemeFile) {
    Installed f;
    // The file installed as ocean now says it is "deep-sea"; the lock is not consulted for names.
    f.write(themePath("ocean"), test::themeFile("deep-sea", "Deep Sea", ""));
    CLIOutcome outcome = f.run({"export", "--format", "json", "--theme", "ocean"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // --theme selects the installed file by its id, ocean, but the output is named after the id
    // written inside the file, deep-sea.
    EXPECT_EQ(outcome.standardOutput, "wrote " + kThemes + "/deep-sea.export.json\n");

    // Two files saying the same: two writes of one output path, refused before anything is written.
    f.write(themePath("my-brand"), test::themeFile("deep-sea", "Deep Sea", ""));
    const Snapshot before = test::snapshot(f.project);
    outcome = f.run({"export", "--format", "swift"});
    // Both themes map to VelinTheme+DeepSea.swift, so the same path appears on both sides of the
    // collision. The export exits 7 before writing either file.
    EXPECT_EQ(outcome.exitCode, 7);
    const std::string swift = kThemes + "/VelinTheme+DeepSea.swift";
    EXPECT_EQ(outcome.standardError, "error: Paths \"" + swift + "\" and \"" + swift + "\" collide.\n");
    EXPECT_EQ(test::snapshot(f.project), before);
}

// However the theme file writes zero, the export writes it one way, and an
// export put back as the theme file exports to the same bytes.
TEST(ExportCommand, EveryTextOfZeroExportsAlike) {
    Installed f;
    const std::string exported = kThemes + "/ocean.export.json";
    std::optional<std::string> first;
    // Four spellings of negative zero in a minimal theme file. Each exports as a plain `0`, the
    // bytes match the first export, and exporting that export again gives the same bytes.
    for (const std::string text : {"-0", "-0.0", "-0e0", "-0.0E+0"}) {
        f.write(themePath("ocean"), R"({"id":"ocean","name":"Ocean","spacing":{"xxs":)" + text + "}}");
        ASSERT_EQ(f.run({"export", "--format", "json", "--theme", "ocean", "--overwrite"}).exitCode, 0)
            << text;
        const std::string json = f.read(exported);
        EXPECT_NE(json.find("\"xxs\" : 0\n"), std::string::npos) << text;
        if (!first)
            first = json;
        EXPECT_EQ(json, *first) << text;

        f.write(themePath("ocean"), json);
        ASSERT_EQ(f.run({"export", "--format", "json", "--theme", "ocean", "--overwrite"}).exitCode, 0)
            << text;
        EXPECT_EQ(f.read(exported), json) << text;
    }
}

TEST(ExportCommand, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> prepare;
        std::vector<std::string> arguments;
        int exitCode;
        std::string standardError; // not compared when empty
    };
    const auto nothing = [](const test::CommandFixture&) {};
    const auto noThemes = [](const test::CommandFixture& f) {
        // A lock with no items and no themes, which the "no theme installed" refusals rely on.
        f.write("corvel.lock.json", R"({"items":[],"registry":"x","schemaVersion":1,"themes":[]})");
    };
    const std::string usage = "error: --format must be swift or json.\nhint: Run `corvel --help`.\n";
    const Case cases[] = {
        {"no --format", nothing, {"export"}, 2, usage},
        {"--format in capitals", nothing, {"export", "--format", "Swift"}, 2, usage},
        {"a lock that is not JSON comes before the format",
         [](const test::CommandFixture& f) { f.write("corvel.lock.json", "{"); },
         {"export", "--format", "Swift"},
         7,
         ""},
        {"no configuration",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.json"); },
         {"export", "--format", "swift"},
         6,
         ""},
        {"a lock that is there but cannot be read",
         test::makeLockUnreadable,
         {"export", "--format", "swift"},
         1,
         test::unreadableLockError},
        {"a directory at the lock",
         test::putDirectoryAtLock,
         {"export", "--format", "swift"},
         7,
         test::directoryAtLockError},
        {"--theme not installed",
         nothing,
         {"export", "--format", "swift", "--theme", "Sun\nset"},
         6,
         "error: Theme \"Sunset\" is not installed.\nhint: Use `corvel theme add Sunset`.\n"},
        {"--theme, and no theme installed",
         noThemes,
         {"export", "--format", "json", "--theme", "ocean"},
         6,
         "error: Theme \"ocean\" is not installed.\nhint: Use `corvel theme add ocean`.\n"},
        {"no theme installed",
         noThemes,
         {"export", "--format", "json"},
         6,
         "error: No theme is installed.\nhint: Use `corvel theme add <id>` first.\n"},
        {"unsafe --output, before any theme file is read",
         [](const test::CommandFixture& f) { fs::remove(f.project / themePath("ocean")); },
         {"export", "--format", "swift", "--output", "../Elsewhere"},
         7,
         "error: Unsafe path \"../Elsewhere\": it contains \"..\".\n"},
        {"a theme file deleted after install",
         [](const test::CommandFixture& f) { fs::remove(f.project / themePath("ocean")); },
         {"export", "--format", "swift"},
         4,
         "error: " + themePath("ocean") + " is missing.\nhint: Restore it with `corvel theme add ocean`.\n"},
        {"a directory at a theme path",
         [](const test::CommandFixture& f) {
             fs::remove(f.project / themePath("ocean"));
             fs::create_directories(f.project / themePath("ocean"));
         },
         {"export", "--format", "swift"},
         7,
         "error: Unsafe path \"" + themePath("ocean") + "\": a directory is in the way.\n"},
        {"a theme file the codec refuses",
         [](const test::CommandFixture& f) { f.write(themePath("ocean"), "not json"); },
         {"export", "--format", "json"},
         7,
         "error: " + themePath("ocean") + ": The theme file cannot be read: it is not valid JSON.\n"},
        {"a directory at an output path",
         [](const test::CommandFixture& f) { fs::create_directories(f.project / "Out/ocean.export.json"); },
         {"export", "--format", "json", "--output", "Out"},
         7,
         "error: Unsafe path \"Out/ocean.export.json\": a directory is in the way.\n"},
    };
    for (const Case& c : cases) {
        Installed f;
        c.prepare(f);
        const Snapshot before = test::snapshot(f.project);
        const CLIOutcome outcome = f.run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        // No refusal prints anything on standard output, and none changes the project.
        EXPECT_EQ(outcome.standardOutput, "") << c.name;
        if (!c.standardError.empty()) {
            EXPECT_EQ(outcome.standardError, c.standardError) << c.name;
        }
        EXPECT_EQ(test::snapshot(f.project), before) << c.name;
    }
}

TEST(ExportCommand, RollsBackAnInterruptedRunSilentlyAndFailsWhole) {
    Installed f;
    // Returns the files as they were before the interrupted run. The export must restore them,
    // remove the stray file and the staging folder, and report only its own writes.
    const Snapshot before = test::leaveInterruptedRun(f);
    const CLIOutcome first = f.run({"export", "--format", "json"});
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    EXPECT_EQ(first.standardOutput,
              "wrote " + kThemes + "/my-brand.export.json\nwrote " + kThemes + "/ocean.export.json\n");
    EXPECT_FALSE(fs::exists(f.project / "stray.txt"));
    EXPECT_FALSE(fs::exists(f.project / FileTransaction::stagingDirectoryName));
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(f.read(path), bytes) << path;

    // Runs the Swift export with a failure injected at each commit step; the outcome returned is a
    // run that completed, and it lists both files.
    const CLIOutcome outcome = test::sweepInjectedFailures(f, {"export", "--format", "swift", "--overwrite"});
    EXPECT_EQ(outcome.standardOutput, "wrote " + kThemes + "/VelinTheme+MyBrand.swift\nwrote " + kThemes +
                                          "/VelinTheme+OceanTheme.swift\n");
}

TEST(ExportCommand, AnExportCutShortIsNeverUndoneOverALaterOne) {
    Installed f;
    const std::string brandSwift = kThemes + "/VelinTheme+MyBrand.swift";
    const std::string oceanSwift = kThemes + "/VelinTheme+OceanTheme.swift";
    // An export stopped between its two moves: the first output in place, its journal left behind.
    FileTransaction cut{Project(f.project)};
    cut.abandonAfterChanges = 1;
    cut.apply({FileChange::write(brandSwift, "cut\n"), FileChange::write(oceanSwift, "cut\n")});

    CLIOutcome outcome = f.run({"export", "--format", "swift", "--overwrite"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // The edit comes after the successful export. theme add rolls back interrupted runs, so the
    // expectations show that the export left nothing that would bring back "cut" or overwrite this
    // edit.
    f.write(oceanSwift, "// mine\n");
    // theme add rolls back what interrupted runs left: nothing may be left to undo the export.
    outcome = f.run({"theme", "add", "ocean"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(f.read(brandSwift), swiftSource(f.brand, "CorvelKit"));
    EXPECT_EQ(f.read(oceanSwift), "// mine\n");
}

TEST(ExportCommand, ThemeAddAndExportWaitForTheProjectLock) {
    Installed f;
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"theme", "add", "ocean"}, {"export", "--format", "json"}}) {
        // Held in an optional so that reset() releases the lock while the command is still
        // waiting.
        auto held = std::make_optional(ProjectDirectoryLock::acquire(Project(f.project), nullptr));
        auto waiting = std::async(std::launch::async, [&] { return f.run(arguments); });
        // After 300 ms the command has still not finished, which shows it is waiting on the lock.
        EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << arguments[0];
        held.reset();
        // Once the lock is released, the same run must finish within 10 seconds and succeed.
        ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready) << arguments[0];
        EXPECT_EQ(waiting.get().exitCode, 0) << arguments[0];
    }
}

} // namespace
} // namespace corvel
