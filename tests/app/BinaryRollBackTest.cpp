// The roll-back of what a killed run left, through the real binary, when the
// project changed since the crash or a call fails during the roll-back: it
// removes only what still holds the bytes its transaction wrote, stops at the
// first step it cannot undo without losing or hiding a file, says exactly what
// happened, and the next command finishes once the way is clear.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "EditedProject.h"
#include "InjectedRun.h"
#include "install/FileTransaction.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

const std::string kButton = test::editedButton();
const std::string kLabel = test::newLabel(); // new in 1.1.0
const std::string kEdited = test::kEdited;
// A command that recovers first and then changes nothing.
const std::vector<std::string> kRecovering = {"add", "velin-badge", "--dry-run"};
const std::string kRecovered =
    "Recovered 1 interrupted operation: the project was restored to its previous state.\n";
using test::EditedProject;

// A file the killed run wrote and the developer changed since: the next
// command refuses to roll it back and names it, whichever command it is; once
// the file is moved elsewhere, the next one finishes the roll-back.
TEST(BinaryRollBack, AFileChangedAfterTheCrashStopsTheRollBack) {
    struct Case {
        const char* name;
        std::string path;
        std::string changed;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"a new file, then theme add", kLabel, "struct Label {}\n// later\n", {"theme", "add", "harbor"}},
        {"a replaced file, then update", kButton, "struct Button2 {}\n// later\n", {"update", "--overwrite"}},
        {"a new file, then remove", kLabel, "", {"remove", "velin-badge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedProject f;
        f.killWithEveryFilePlaced();
        f.write(c.path, c.changed);

        const test::ProcessResult refused = test::runPlain(f, c.arguments);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.standardOutput, "");
        const std::string message = "The interrupted operation in \"" + f.leftover() +
                                    "\" could not be rolled back: \"" + c.path +
                                    "\" changed after the interrupted operation wrote it.";
        EXPECT_EQ(refused.standardError, "error: " + message + "\nhint: Move \"" + c.path +
                                             "\" elsewhere to keep it, then run the command again.\n");
        // Left as it is, and so is the edit saved before the crash; the leftover stays.
        EXPECT_EQ(f.read(c.path), c.changed);
        EXPECT_EQ(f.read(kButton + ".orig"), kEdited);
        EXPECT_TRUE(fs::exists(f.project / f.leftover()));
        // doctor says the same.
        const test::ProcessResult doctor = test::runPlain(f, {"doctor"});
        EXPECT_EQ(doctor.exitCode, 1);
        EXPECT_NE(doctor.standardOutput.find("\u2717 interrupted operations   " + message + "\n"),
                  std::string::npos)
            << doctor.standardOutput;

        fs::rename(f.project / c.path, f.temp / "kept");
        const test::ProcessResult next = test::runPlain(f, kRecovering);
        EXPECT_EQ(next.exitCode, 0) << next.standardError;
        EXPECT_EQ(next.standardOutput.rfind(kRecovered, 0), 0u) << next.standardOutput;
        // Exactly as before the killed run: a replaced file's old content, the edit, is back.
        EXPECT_EQ(test::snapshot(f.project), test::snapshot(f.pristine));
        EXPECT_EQ(test::readFile(f.temp / "kept"), c.changed);
    }
}

// A file the roll-back must compare before removing it cannot be read: it is
// left in place and the roll-back stops, naming it and the system's error.
TEST(BinaryRollBack, AFileThatCannotBeReadToTellStopsTheRollBack) {
    EditedProject f;
    f.killWithEveryFilePlaced();
    const Snapshot left = test::snapshot(f.project);
    const test::ProcessResult run = test::runWithFault(
        f, {"update", "--overwrite"}, {.calls = "open", .path = (f.project / kLabel).string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.standardError,
        "error: The interrupted operation in \"" + f.leftover() + "\" could not be rolled back: \"" + kLabel +
            "\" could not be read to tell whether it changed after the interrupted operation wrote it "
            "(Input/output error).\nhint: Make the project writable, or move what stands in the way, then "
            "run the command again.\n");
    EXPECT_EQ(test::snapshot(f.project), left);
}

// One call that fails during the roll-back: the roll-back stops there, the
// leftover stays with every earlier step as the killed run left it (the edit
// still in the project), the error names the path and the system's error;
// the next command, with the fault gone, ends exactly as it would have.
TEST(BinaryRollBack, AFailingCallStopsTheRollBackWhereItFails) {
    const std::string folder = test::kit("Button");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<test::Fault(const EditedProject&)> fault;
        std::string reason;
        std::function<void(const EditedProject&)> check; // the project after the failed run
    };
    const Case cases[] = {
        {"the look at a folder on the way",
         {"remove", "velin-button", "--prune"},
         [&](const EditedProject& f) {
             return test::Fault{.calls = "stat", .path = (f.project / folder).string(), .at = 1};
         },
         "it stopped at \"" + folder + "\" (Input/output error)",
         [](const EditedProject& f) { EXPECT_TRUE(fs::exists(f.project / kLabel)); }},
        {"the move back of the edited file",
         {"remove", "velin-badge"},
         [](const EditedProject& f) {
             return test::Fault{.calls = "rename", .path = (f.project / kButton).string(), .at = 1};
         },
         "\"" + kButton + "\" could not be put back (Input/output error)",
         [](const EditedProject& f) {
             // Undone from the last step back to that one: the saved copy, made before, stays.
             EXPECT_FALSE(fs::exists(f.project / kLabel));
             EXPECT_EQ(f.read(kButton + ".orig"), kEdited);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedProject f;
        const Snapshot after = test::finishedFrom(f, f.pristine, c.arguments);
        f.killWithEveryFilePlaced();

        const test::ProcessResult run = test::runWithFault(f, c.arguments, c.fault(f));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError,
                  "error: The interrupted operation in \"" + f.leftover() +
                      "\" could not be rolled back: " + c.reason +
                      ".\nhint: Make the project writable, or move what stands in the way, "
                      "then run the command again.\n");
        c.check(f);

        const test::ProcessResult next = test::runPlain(f, c.arguments);
        EXPECT_EQ(next.exitCode, 0) << next.standardError;
        EXPECT_EQ(test::snapshot(f.project), after);
    }
}

// Only a leftover with a step undone counts as a recovered operation; one
// whose steps were all undone but whose folder could not be removed says so.
TEST(BinaryRollBack, TheReportSaysWhatTheRollBackDid) {
    EditedProject f;
    // A run that committed, but whose empty folder could not be removed.
    const Snapshot updated = test::finishedFrom(f, f.pristine, {"update", "--overwrite"});
    fs::create_directories(f.project / ".corvel-staging/5D0C2D5E-7A4B-4C55-9E0F-3B6A1C2D4E5F/new");
    fs::create_directories(f.project / ".corvel-staging/5D0C2D5E-7A4B-4C55-9E0F-3B6A1C2D4E5F/backup");
    const test::ProcessResult cleared = test::runPlain(f, {"update", "--overwrite"});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.standardError;
    EXPECT_EQ(cleared.standardOutput.find("Recovered"), std::string::npos) << cleared.standardOutput;
    EXPECT_EQ(test::snapshot(f.project), updated);

    // Every step undone; only the removal of its journal fails.
    f.killWithEveryFilePlaced();
    const std::string leftover = f.leftover();
    const test::ProcessResult restored = test::runWithFault(
        f, kRecovering, {.calls = "unlink", .path = (f.project / leftover / "journal.json").string()});
    EXPECT_EQ(restored.exitCode, 1);
    EXPECT_EQ(restored.standardOutput, "");
    EXPECT_EQ(
        restored.standardError,
        "error: The interrupted operation in \"" + leftover +
            "\" was rolled back and the project restored, but its folder could not be removed "
            "(Input/output error).\nhint: Make the project writable, or move what stands in the way, then "
            "run the command again.\n");
    EXPECT_EQ(test::projectFiles(f.project), test::snapshot(f.pristine));

    // Nothing is left to undo: cleared away, not reported.
    const test::ProcessResult next = test::runPlain(f, kRecovering);
    EXPECT_EQ(next.exitCode, 0) << next.standardError;
    EXPECT_EQ(next.standardOutput.find("Recovered"), std::string::npos) << next.standardOutput;
    EXPECT_EQ(test::snapshot(f.project), test::snapshot(f.pristine));
}

// A list of changes that is there but is not one this program wrote, with no
// journal: the roll-back cannot tell what to undo, so it undoes nothing and
// keeps every backup, and the error says where they are.
TEST(BinaryRollBack, ADamagedListOfChangesKeepsTheBackups) {
    const std::function<std::string(const std::string&)> damages[] = {
        [](const std::string& list) { return list.substr(0, list.size() / 2); },
        [](const std::string&) { return std::string(); },
        [](const std::string&) { return std::string(R"({"not": "a list"})"); },
    };
    for (const auto& damage : damages) {
        EditedProject f;
        f.killWithEveryFilePlaced();
        const fs::path leftover = f.project / f.leftover();
        fs::remove(leftover / "journal.json");
        test::writeFile(leftover / "changes.json", damage(test::readFile(leftover / "changes.json")));
        const Snapshot left = test::snapshot(f.project);
        ASSERT_EQ(test::readFile(leftover / "backup/2"), kEdited);

        const test::ProcessResult run = test::runPlain(f, {"update", "--overwrite"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError, "error: The interrupted operation in \"" + f.leftover() +
                                         "\" could not be rolled back: its list of changes is damaged (it "
                                         "cannot be decoded).\nhint: The files it replaced are kept in \"" +
                                         f.leftover() +
                                         "/backup\": put back by hand what you need, then remove \"" +
                                         f.leftover() + "\".\n");
        EXPECT_EQ(test::snapshot(f.project), left);
    }
}

} // namespace
} // namespace corvel
