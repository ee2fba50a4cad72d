// theme add: each decision (create, unchanged, replace, conflict, overwrite)
// with the project byte for byte as expected afterwards, the report in both
// forms, dry runs, the refusals, and a failure at every commit step.

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "cli/ProjectLock.h"
#include "registry/LineDiff.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::themePath;

const std::string kDone =
    "\nDone. Load a theme with VelinThemeCodec.decode(_:) or generate Swift with `corvel "
    "export --format swift`.\n";
const std::string kDryRun = "\nDry run: nothing was changed.\n";
const std::string kHint = "Merge by hand, or re-run with --overwrite to replace them (the current content is "
                          "saved as <file>.orig).";

std::string line(const std::string& action, const std::string& id, const std::string& name,
                 const std::string& version) {
    std::string padded = action;
    padded.resize(10, ' ');
    return padded + " " + themePath(id) + "  (" + name + " " + version + ")\n";
}

struct ThemeProject : test::ThemeFixture {
    LockedTheme locked(const std::string& id, const std::string& version, const std::string& bytes) const {
        return LockedTheme{id, version, themePath(id), RegistryHash::sha256(bytes)};
    }

    // The lock a theme add leaves in a project that had none.
    std::string lockBytes(std::vector<LockedTheme> themes) const {
        return RegistryJSON::encode(ProjectLock(identity(), {}, std::move(themes)));
    }
};

// Each step below starts from the snapshot the previous step left, so every call shows how the
// command treats files that an earlier add wrote and locked.
TEST(ThemeAddCommand, CreateUnchangedAndReplaceLeaveTheExpectedProject) {
    ThemeProject f;
    // Snapshot taken after initialisation: each expected snapshot is this one plus named changes,
    // so any extra, missing or altered file in the project fails the comparison.
    const Snapshot initialised = test::snapshot(f.project);

    // Lines and changes in the order given; the lock's themes sorted by identifier.
    CLIOutcome outcome = f.run({"theme", "add", "ocean", "my-brand"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("create", "ocean", "Ocean", "1.0.0") +
                                          line("create", "my-brand", "My Brand", "1.0.0") + kDone);
    Snapshot expected = initialised;
    expected[themePath("ocean")] = f.ocean;
    expected[themePath("my-brand")] = f.brand;
    // The lock records the SHA-256 of the exact bytes written, so an entry matches only if the
    // file on disk holds those bytes.
    expected["corvel.lock.json"] =
        f.lockBytes({f.locked("my-brand", "1.0.0", f.brand), f.locked("ocean", "1.0.0", f.ocean)});
    EXPECT_EQ(test::snapshot(f.project), expected);

    // Again: nothing to write but the lock, which is rewritten as it was.
    outcome = f.run({"theme", "add", "ocean", "--json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // In the JSON form an unchanged theme still reports applied true: the run completed, though
    // nothing but the lock was written.
    EXPECT_EQ(
        outcome.standardOutput,
        CLI::encode(JSONValue::object(
            {{"command", "theme add"},
             {"ok", true},
             {"result", JSONValue::object(
                            {{"applied", true},
                             {"themes", JSONValue::Array{JSONValue::object({{"action", "unchanged"},
                                                                            {"id", "ocean"},
                                                                            {"path", themePath("ocean")},
                                                                            {"version", "1.0.0"}})}}})}})));
    // The rewritten lock is byte for byte the same, so the whole project equals the previous
    // expectation.
    EXPECT_EQ(test::snapshot(f.project), expected);

    // A newer release of an untouched file replaces it; --version picks an older one back.
    const std::string ocean2 = test::themeFile("ocean", "Ocean", "Deeper blue.");
    f.publishThemes("1.1.0", {test::theme("ocean", "Ocean", "Deeper blue.")});
    // The file on disk still hashes to what the lock holds for 1.0.0, so it counts as untouched
    // and the newer release replaces it without --overwrite.
    outcome = f.run({"theme", "add", "ocean"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("replace", "ocean", "Ocean", "1.1.0") + kDone);
    expected[themePath("ocean")] = ocean2;
    expected["corvel.lock.json"] =
        f.lockBytes({f.locked("my-brand", "1.0.0", f.brand), f.locked("ocean", "1.1.0", ocean2)});
    EXPECT_EQ(test::snapshot(f.project), expected);

    // An explicit --version also replaces an untouched file when the chosen release is older than
    // the one installed.
    outcome = f.run({"theme", "add", "ocean", "--version", "1.0.0"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("replace", "ocean", "Ocean", "1.0.0") + kDone);
    expected[themePath("ocean")] = f.ocean;
    expected["corvel.lock.json"] =
        f.lockBytes({f.locked("my-brand", "1.0.0", f.brand), f.locked("ocean", "1.0.0", f.ocean)});
    EXPECT_EQ(test::snapshot(f.project), expected);
}

// The name carries an escape, a bell and a further control character; the expected report line
// keeps only the printable characters around them.
TEST(ThemeAddCommand, ControlCharactersOfARegistryNameNeverReachTheTerminal) {
    ThemeProject f;
    f.publishThemes("2.0.0", {test::theme("ocean", "\\u001b]0;Ocean\\u0007 \\u009b2J", "Deeper blue.")});
    const CLIOutcome outcome = f.run({"theme", "add", "ocean"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("create", "ocean", "]0;Ocean 2J", "2.0.0") + kDone);
}

TEST(ThemeAddCommand, ChangedFileIsAConflictUnlessOverwritten) {
    ThemeProject f;
    ASSERT_EQ(f.run({"theme", "add", "ocean"}).exitCode, 0);
    const std::string ocean2 = test::themeFile("ocean", "Ocean", "Deeper blue.");
    f.publishThemes("1.1.0", {test::theme("ocean", "Ocean", "Deeper blue.")});
    const std::string mine = test::themeFile("ocean", "Ocean", "Mine.");
    // The file now differs from the hash in the lock, which is what turns the update into a
    // conflict.
    f.write(themePath("ocean"), mine);
    const Snapshot edited = test::snapshot(f.project);

    // Refused with the diff from the file on disk to the registry's, and a hint naming only --overwrite.
    const std::string path = themePath("ocean");
    // Built with the same call the command is expected to use: context of 3 lines, with labels
    // that give the local path and the registry path plus the new version.
    const std::string diff =
        LineDiff::unified(mine, ocean2, "local/" + path, "registry/" + path + " (1.1.0)", 3);
    // Checks that the expected diff really holds the changed summary line, so the stderr
    // comparison below cannot pass on an empty diff.
    ASSERT_NE(diff.find("+  \"summary\" : \"Deeper blue.\""), std::string::npos) << diff;
    CLIOutcome outcome = f.run({"theme", "add", "ocean"});
    // Exit 3 marks a conflict; stdout stays empty and the whole refusal goes to stderr.
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "error: 1 file has local changes or would be overwritten: " + path +
                                         ". Nothing was changed.\n\n" + diff + "\n\nhint: " + kHint + "\n");
    EXPECT_EQ(test::snapshot(f.project), edited);

    // A dry run shows the decision, changes nothing and ends with exit 3 but no error.
    outcome = f.run({"theme", "add", "ocean", "my-brand", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput, line("conflict", "ocean", "Ocean", "1.1.0") +
                                          line("create", "my-brand", "My Brand", "1.0.0") + kDryRun);
    EXPECT_EQ(outcome.standardError, "");
    // Without the conflicting theme the dry run exits 0, and the JSON result marks applied false.
    outcome = f.run({"theme", "add", "my-brand", "--dry-run", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.standardOutput.find("\"applied\" : false"), std::string::npos)
        << outcome.standardOutput;
    EXPECT_EQ(test::snapshot(f.project), edited);

    // --overwrite: the edited bytes go to .orig, the registry's to the file.
    outcome = f.run({"theme", "add", "ocean", "--overwrite"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("overwrite", "ocean", "Ocean", "1.1.0") + kDone);
    Snapshot expected = edited;
    expected[path + ".orig"] = mine;
    expected[path] = ocean2;
    // Only ocean is in the lock: my-brand was only ever listed in dry runs and never added.
    expected["corvel.lock.json"] = f.lockBytes({f.locked("ocean", "1.1.0", ocean2)});
    EXPECT_EQ(test::snapshot(f.project), expected);
}

// A file the lock does not record is treated as local work, whatever it holds.
TEST(ThemeAddCommand, FileNotInTheLockIsNeverReplaced) {
    ThemeProject f;
    // Any content other than the registry's bytes counts, here a bare empty JSON object.
    f.write(themePath("ocean"), "{}\n");
    const Snapshot before = test::snapshot(f.project);
    CLIOutcome outcome = f.run({"theme", "add", "ocean", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput, line("conflict", "ocean", "Ocean", "1.0.0") + kDryRun);
    // Without --dry-run the same conflict is refused with exit 3 and, as the snapshot shows,
    // writes nothing.
    EXPECT_EQ(f.run({"theme", "add", "ocean"}).exitCode, 3);
    EXPECT_EQ(test::snapshot(f.project), before);

    // Already holding the registry's bytes, it is unchanged, and the lock takes it on.
    f.write(themePath("ocean"), f.ocean);
    outcome = f.run({"theme", "add", "ocean"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, line("unchanged", "ocean", "Ocean", "1.0.0") + kDone);
    EXPECT_EQ(f.read("corvel.lock.json"), f.lockBytes({f.locked("ocean", "1.0.0", f.ocean)}));
}

TEST(ThemeAddCommand, RefusalsChangeNothing) {
    const auto nothing = [](const test::CommandFixture&) {};
    // Creates the path as a directory with a child inside, so the directory is not empty where the
    // command expects a file.
    const auto directory = [](const std::string& path) {
        return [path](const test::CommandFixture& f) { fs::create_directories(f.project / path / "inside"); };
    };
    const std::string unknown = "error: \"sunset\" is not in the registry.\n";
    // Each case gives a name, a setup, the arguments, the expected exit code, stdout and stderr.
    const test::Refusal cases[] = {
        {"--version with two themes",
         nothing,
         {"theme", "add", "ocean", "my-brand", "--version", "1.0.0"},
         2,
         "",
         "error: --version applies to exactly one theme.\nhint: Run `corvel --help`.\n"},
        {"--version, but the index cannot be had first",
         [](const test::CommandFixture& f) { fs::remove(f.registry / "registry.json"); },
         {"theme", "add", "ocean", "my-brand", "--version", "1.0.0"},
         6,
         "",
         ""},
        {"invalid identifier",
         nothing,
         {"theme", "add", "Ocean"},
         2,
         "",
         "error: \"Ocean\" is not a valid identifier (lower-case letters, digits and single hyphens, at most "
         "64 "
         "characters).\n"},
        {"a component is no theme",
         nothing,
         {"theme", "add", "ocean", "velin-card"},
         6,
         "",
         "error: \"velin-card\" is not in the registry.\n"},
        {"unknown theme", nothing, {"theme", "add", "sunset"}, 6, "", unknown},
        {"unknown version", nothing, {"theme", "add", "ocean", "--version", "1.0"}, 6, "", ""},
        {"theme file the codec refuses",
         [](const test::CommandFixture& f) {
             // The registry publishes a theme whose file is a JSON array; because ocean comes
             // first in the arguments, this also shows that a later theme's failure keeps the
             // earlier one from being written.
             f.publishThemes("1.1.0", {RegistryThemeSource("sunset", "Sunset", "Warm.", "[1]")});
         },
         {"theme", "add", "ocean", "sunset"},
         7,
         "",
         "error: Theme \"sunset\": The theme file is not a JSON object.\n"},
        {"a directory at the theme path",
         directory(themePath("ocean")),
         {"theme", "add", "ocean"},
         7,
         "",
         "error: Unsafe path \"" + themePath("ocean") + "\": a directory is in the way.\n"},
        {"a directory at the .orig path",
         [](const test::CommandFixture& f) {
             // Local content in the theme file means --overwrite must save it to .orig, and the
             // directory created next sits at exactly that path.
             f.write(themePath("ocean"), "mine\n");
             fs::create_directories(f.project / (themePath("ocean") + ".orig"));
         },
         {"theme", "add", "ocean", "--overwrite"},
         7,
         "",
         "error: Unsafe path \"" + themePath("ocean") + ".orig\": a directory is in the way.\n"},
        {"a directory at the lock path",
         directory("corvel.lock.json"),
         {"theme", "add", "ocean"},
         7,
         "",
         "error: Unsafe path \"corvel.lock.json\": a directory is in the way.\n"},
        {"lock that is not JSON",
         [](const test::CommandFixture& f) { f.write("corvel.lock.json", "{"); },
         {"theme", "add", "ocean"},
         7,
         "",
         ""},
        {"no configuration",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.json"); },
         {"theme", "add", "ocean"},
         6,
         "",
         ""},
        {"one theme named twice: two writes of one path",
         nothing,
         {"theme", "add", "ocean", "ocean"},
         7,
         "",
         "error: Paths \"" + themePath("ocean") + "\" and \"" + themePath("ocean") + "\" collide.\n"},
        {"dry run",
         nothing,
         {"theme", "add", "my-brand", "--dry-run"},
         0,
         line("create", "my-brand", "My Brand", "1.0.0") + kDryRun,
         ""},
    };
    // A fresh project for each case keeps one setup from leaking into the next.
    for (const auto& c : cases) {
        ThemeProject f;
        test::expectRefusal(f, c);
    }
}

// Ocean is locked at 1.0.0 and then edited, so the sweep's command covers an overwrite with a
// .orig save, a create and a lock rewrite in a single run.
TEST(ThemeAddCommand, FailureAtEveryCommitStepChangesNothing) {
    ThemeProject f;
    ASSERT_EQ(f.run({"theme", "add", "ocean"}).exitCode, 0);
    f.publishThemes("1.1.0", {test::theme("ocean", "Ocean", "Deeper blue.")});
    f.write(themePath("ocean"), "mine\n");
    const CLIOutcome outcome =
        test::sweepInjectedFailures(f, {"theme", "add", "ocean", "my-brand", "--overwrite"});
    // The outcome checked is that of a run that completed, with both decisions reported in
    // argument order.
    EXPECT_EQ(outcome.standardOutput, line("overwrite", "ocean", "Ocean", "1.1.0") +
                                          line("create", "my-brand", "My Brand", "1.0.0") + kDone);
    // The .orig holds the edited bytes, not any other content.
    EXPECT_EQ(f.read(themePath("ocean") + ".orig"), "mine\n");
}

} // namespace
} // namespace corvel
