// The real binary killed at every rename and every unlink of an add, an update,
// a remove, a theme add and an export: whatever the moment, the next mutating command leaves the project
// exactly as it was before or exactly as the finished command would have.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "CommandFixture.h"
#include "InjectedRun.h"
#include "install/FileTransaction.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

const std::string kRecovered =
    "Recovered 1 interrupted operation: the project was restored to its previous state.\n";

using test::replaceProject;

// Runs `arguments` from a fresh copy of `pristine`, killed at its n-th call
// counted by `variable`.
test::ProcessResult killedRun(const test::CommandFixture& f, const fs::path& pristine,
                              const std::vector<std::string>& arguments, const std::string& variable, int n) {
    replaceProject(f, pristine);
    return test::runKilled(f, arguments, variable, n);
}

// Kills `arguments` at its 1st, 2nd, … call counted by `variable` until a run
// gets through, starting each run from `pristine`; returns how many runs died.
int sweep(const test::CommandFixture& f, const fs::path& pristine, const std::vector<std::string>& arguments,
          const std::string& variable, const Snapshot& before, const Snapshot& after) {
    for (int n = 1; n <= 300; ++n) {
        const test::ProcessResult run = killedRun(f, pristine, arguments, variable, n);
        if (run.signal == 0) {
            EXPECT_EQ(run.exitCode, 0) << run.standardError;
            EXPECT_EQ(test::snapshot(f.project), after) << variable << " past the last call";
            return n - 1;
        }
        EXPECT_EQ(run.signal, SIGKILL) << variable << "=" << n;
        const Snapshot killed = test::projectFiles(f.project);

        const test::ProcessResult next = test::runPlain(f, {"add", "velin-card", "--dry-run"});
        EXPECT_EQ(next.exitCode, 0) << variable << "=" << n << ": " << next.standardError;
        const Snapshot state = test::snapshot(f.project);
        // Reported exactly when the recovery had a step to undo.
        EXPECT_EQ(next.standardOutput.rfind(kRecovered, 0) == 0, state != killed) << variable << "=" << n;
        EXPECT_TRUE(state == before || state == after) << variable << "=" << n << " left a mixed state";
        EXPECT_FALSE(fs::exists(f.project / ".corvel-staging")) << variable << "=" << n;
    }
    ADD_FAILURE() << "no run of " << variable << " got through";
    return 0;
}

void publish(const test::CommandFixture& f, const std::string& version) {
    const std::string mark = "// " + version + "\n";
    f.publish(version, {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n" + mark},
                                                       {"Core/Resources/en.strings", "\"ok\" = \"OK\";\n"}}),
                        test::component("velin-button",
                                        {{"Button/Button.swift", "struct Button {}\n" + mark},
                                         {"Button/Style.swift", "struct Style {}\n" + mark}},
                                        {"velin-core"}),
                        test::component("velin-card", {{"Card/Card.swift", "struct Card {}\n" + mark}})});
}

// The project right after `init` against release 1.0.0, copied aside so that
// every run of a sweep starts from it.
fs::path initialisedCopy(const test::CommandFixture& f) {
    publish(f, "1.0.0");
    EXPECT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    const fs::path copy = f.temp / "initialised";
    fs::copy(f.project, copy, fs::copy_options::recursive);
    return copy;
}

// A copy of the project after `add` at 1.0.0, with 1.1.0 published and one
// installed file edited: an update with --overwrite replaces files and keeps a
// backup.
fs::path installedCopy(const test::CommandFixture& f, const fs::path& initialised,
                       const std::vector<std::string>& add) {
    replaceProject(f, initialised);
    EXPECT_EQ(f.run(add).exitCode, 0);
    publish(f, "1.1.0");
    f.write(test::kit("Button/Style.swift"), "struct Style { /* mine */ }\n");
    const fs::path installed = f.temp / "installed";
    fs::copy(f.project, installed, fs::copy_options::recursive);
    return installed;
}

TEST(BinaryCrash, EveryRenameAndUnlinkOfAnAddAndAnUpdate) {
    test::CommandFixture f;
    const fs::path initialised = initialisedCopy(f);

    // add of three components, one of them a dependency.
    const std::vector<std::string> add = {"add", "velin-button", "velin-card"};
    const Snapshot beforeAdd = test::snapshot(initialised);
    const Snapshot afterAdd = test::finishedFrom(f, initialised, add);
    EXPECT_GT(sweep(f, initialised, add, "CORVEL_CRASH_RENAME", beforeAdd, afterAdd), 10);
    EXPECT_GT(sweep(f, initialised, add, "CORVEL_CRASH_UNLINK", beforeAdd, afterAdd), 1);

    // update of all of them to a new release, one file edited and overwritten.
    const fs::path installed = installedCopy(f, initialised, add);
    const std::vector<std::string> update = {"update", "--overwrite"};
    const Snapshot beforeUpdate = test::snapshot(installed);
    const Snapshot afterUpdate = test::finishedFrom(f, installed, update);
    EXPECT_NE(afterUpdate.count(test::kit("Button/Style.swift.orig")), 0u);
    EXPECT_GT(sweep(f, installed, update, "CORVEL_CRASH_RENAME", beforeUpdate, afterUpdate), 10);
    EXPECT_GT(sweep(f, installed, update, "CORVEL_CRASH_UNLINK", beforeUpdate, afterUpdate), 1);
}

TEST(BinaryCrash, EveryRenameAndUnlinkOfAThemeAddAndAnExport) {
    test::CommandFixture f;
    const fs::path initialised = initialisedCopy(f);
    f.publishThemes("1.0.0",
                    {test::theme("ocean", "Ocean", "Deep blue."), test::theme("my-brand", "My Brand", "")});

    // ocean installed and edited, then a newer release: --overwrite saves the edit as .orig.
    replaceProject(f, initialised);
    ASSERT_EQ(f.run({"theme", "add", "ocean"}).exitCode, 0);
    f.publishThemes("1.1.0", {test::theme("ocean", "Ocean", "Deeper blue.")});
    f.write(test::themePath("ocean"), "mine\n");
    const fs::path edited = f.temp / "edited";
    fs::copy(f.project, edited, fs::copy_options::recursive);
    const std::vector<std::string> themeAdd = {"theme", "add", "ocean", "my-brand", "--overwrite"};
    const Snapshot beforeAdd = test::snapshot(edited);
    const Snapshot afterAdd = test::finishedFrom(f, edited, themeAdd);
    EXPECT_EQ(afterAdd.at(test::themePath("ocean") + ".orig"), "mine\n");
    EXPECT_GT(sweep(f, edited, themeAdd, "CORVEL_CRASH_RENAME", beforeAdd, afterAdd), 5);
    EXPECT_GT(sweep(f, edited, themeAdd, "CORVEL_CRASH_UNLINK", beforeAdd, afterAdd), 1);

    // Both themes exported, one output file already there and replaced.
    const fs::path installed = f.temp / "installed";
    fs::remove_all(installed);
    fs::copy(edited, installed, fs::copy_options::recursive);
    replaceProject(f, installed);
    ASSERT_EQ(f.run(themeAdd).exitCode, 0);
    f.write("Sources/App/VelinKit/CustomThemes/VelinTheme+MyBrand.swift", "// mine\n");
    fs::remove_all(installed);
    fs::copy(f.project, installed, fs::copy_options::recursive);
    const std::vector<std::string> exportSwift = {"export", "--format", "swift", "--overwrite"};
    const Snapshot beforeExport = test::snapshot(installed);
    const Snapshot afterExport = test::finishedFrom(f, installed, exportSwift);
    EXPECT_GT(sweep(f, installed, exportSwift, "CORVEL_CRASH_RENAME", beforeExport, afterExport), 3);
    EXPECT_GT(sweep(f, installed, exportSwift, "CORVEL_CRASH_UNLINK", beforeExport, afterExport), 1);
}

// An update killed with every step done, then the roll-back of what it left
// killed at each of its renames and unlinks (between the two moves of a
// replaced file, between the removals of the journal and of the list): the
// next command still puts back exactly the old state.
TEST(BinaryCrash, EveryRenameAndUnlinkOfARecovery) {
    test::CommandFixture f;
    const fs::path initialised = initialisedCopy(f);
    const fs::path installed = installedCopy(f, initialised, {"add", "velin-button", "velin-card"});
    const Snapshot before = test::snapshot(installed);
    ASSERT_EQ(killedRun(f, installed, {"update", "--overwrite"}, "CORVEL_CRASH_UNLINK", 1).signal, SIGKILL);
    const fs::path leftover = f.temp / "leftover";
    fs::copy(f.project, leftover, fs::copy_options::recursive);
    const std::vector<std::string> recovering = {"add", "velin-card", "--dry-run"};
    for (const char* variable : {"CORVEL_CRASH_RENAME", "CORVEL_CRASH_UNLINK"}) {
        int n = 1;
        for (; n <= 100; ++n) {
            const test::ProcessResult run = killedRun(f, leftover, recovering, variable, n);
            if (run.signal == 0) {
                EXPECT_EQ(run.exitCode, 0) << run.standardError;
                EXPECT_EQ(test::snapshot(f.project), before) << variable << " past the last call";
                break;
            }
            const test::ProcessResult next = test::runPlain(f, recovering);
            EXPECT_EQ(next.exitCode, 0) << variable << "=" << n << ": " << next.standardError;
            EXPECT_EQ(test::snapshot(f.project), before) << variable << "=" << n;
        }
        EXPECT_GT(n, 2) << variable;
    }
}

// Kills `arguments` at its 1st, 2nd, … rename; whenever the commit had begun,
// cuts the journal back by one to three entries (or removes it), as a power
// loss could leave it when the moves reached the disk and the journal did not.
// The next command must put back exactly the old state. Returns the cuts made.
int powerLossSweep(const test::CommandFixture& f, const fs::path& pristine,
                   const std::vector<std::string>& arguments, const Snapshot& before) {
    int cuts = 0;
    for (int n = 1; n <= 300; ++n) {
        if (killedRun(f, pristine, arguments, "CORVEL_CRASH_RENAME", n).signal == 0)
            return cuts;
        fs::path journal;
        for (const auto& entry : fs::directory_iterator(f.project / ".corvel-staging"))
            if (fs::exists(entry.path() / "changes.json") && fs::exists(entry.path() / "journal.json"))
                journal = entry.path() / "journal.json";
        if (journal.empty())
            continue; // not committing: the plain crash sweep covers it
        auto entries = FileTransaction::Journal::decode(test::readFile(journal));
        if (!entries) {
            ADD_FAILURE() << "rename " << n << ": the journal does not read";
            return cuts;
        }
        const std::size_t cut = std::min<std::size_t>(entries->entries.size(), 1 + n % 3);
        entries->entries.resize(entries->entries.size() - cut);
        if (entries->entries.empty() && n % 2 == 0)
            fs::remove(journal);
        else
            test::writeFile(journal, entries->encode());
        ++cuts;

        const Snapshot killed = test::projectFiles(f.project);
        const test::ProcessResult next = test::runPlain(f, {"add", "velin-card", "--dry-run"});
        EXPECT_EQ(next.exitCode, 0) << "rename " << n << ": " << next.standardError;
        EXPECT_EQ(next.standardOutput.rfind(kRecovered, 0) == 0, killed != before) << "rename " << n;
        EXPECT_EQ(test::snapshot(f.project), before) << "rename " << n << ", journal cut by " << cut;
    }
    ADD_FAILURE() << "no run got through";
    return cuts;
}

TEST(BinaryCrash, PowerLossWithAJournalBehindTheMovesRestoresTheOldState) {
    test::CommandFixture f;
    const fs::path initialised = initialisedCopy(f);
    const std::vector<std::string> add = {"add", "velin-button", "velin-card"};
    EXPECT_GT(powerLossSweep(f, initialised, add, test::snapshot(initialised)), 5);

    // An update replaces files, so that the steps leave backups behind.
    const fs::path installed = installedCopy(f, initialised, add);
    EXPECT_GT(powerLossSweep(f, installed, {"update", "--overwrite"}, test::snapshot(installed)), 5);
}

TEST(BinaryCrash, EveryRenameAndUnlinkOfARemove) {
    test::CommandFixture f;
    publish(f, "1.0.0");
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    ASSERT_EQ(f.run({"add", "velin-button", "velin-card"}).exitCode, 0);
    f.write(test::kit("Button/Style.swift"), "struct Style { /* mine */ }\n");
    const fs::path installed = f.temp / "installed";
    fs::copy(f.project, installed, fs::copy_options::recursive);

    // velin-button and its dependency, one file kept, the folders left empty removed.
    const std::vector<std::string> remove = {"remove", "velin-button", "--prune"};
    const Snapshot before = test::snapshot(installed);
    const Snapshot after = test::finishedFrom(f, installed, remove);
    EXPECT_EQ(after.count(test::kit("Core/Tokens.swift")), 0u);
    EXPECT_EQ(after.count(test::kit("Button/Style.swift")), 1u);
    EXPECT_GT(sweep(f, installed, remove, "CORVEL_CRASH_RENAME", before, after), 5);
    EXPECT_GT(sweep(f, installed, remove, "CORVEL_CRASH_UNLINK", before, after), 1);
}

TEST(BinaryCrash, LeftoverInAReadOnlyProjectStopsEveryCommandUntilItIsRolledBack) {
    test::CommandFixture f;
    publish(f, "1.0.0");
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    ASSERT_EQ(f.run({"add", "velin-button"}).exitCode, 0);
    const Snapshot installed = test::snapshot(f.project);
    publish(f, "1.1.0");

    // What an update killed in the middle of its commit leaves.
    const std::string button = test::kit("Button/Button.swift");
    const std::string name = "5D0C2D5E-7A4B-4C55-9E0F-3B6A1C2D4E5F";
    const fs::path leftover = f.project / ".corvel-staging" / name;
    fs::create_directories(leftover / "backup");
    fs::rename(f.project / button, leftover / "backup/0");
    f.write(button, "struct Button {}\n// 1.1.0\n");
    test::writeFile(leftover / "journal.json",
                    R"({"entries":[{"action":"write","backup":"backup\/0","path":")" + button + R"("}]})");
    const Snapshot before = test::snapshot(f.project);

    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"update", "--dry-run"}, {"add", "velin-button"}}) {
        const test::ProcessResult run = test::runInReadOnlyProject(f, arguments);
        if (run.exitCode == test::kChildRefused)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(run.exitCode, 1) << arguments[0];
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, "error: The interrupted operation in \".corvel-staging/" + name +
                                         "\" could not be rolled back: \"" + button +
                                         "\" could not be put back (Read-only file system).\nhint: Make the "
                                         "project writable, or move what stands in the way, then run the "
                                         "command again.\n");
        EXPECT_EQ(test::snapshot(f.project), before);
    }

    // Writable again: the leftover is rolled back and counted once.
    const test::ProcessResult run = test::runPlain(f, {"update", "--dry-run"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput.rfind(kRecovered, 0), 0u) << run.standardOutput;
    EXPECT_EQ(test::snapshot(f.project), installed);
}

} // namespace
} // namespace corvel
