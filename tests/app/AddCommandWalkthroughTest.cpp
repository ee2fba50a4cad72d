// The road of a new user over the whole command line, in process: init in a
// Swift package, add with a dependency, a local edit, the refused update and
// the ways past it, injected failures at every commit step, and the recovery
// of an interrupted run.

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "install/FileTransaction.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

const std::string kNote =
    "Note: files were checked against the registry's checksums. No public key is configured, so the registry "
    "index itself is not authenticated.\n";
const std::string kDone = "\nDone. corvel.lock.json updated.\n";
const std::string kHint =
    "Merge by hand: re-run with --write-incoming to get the registry version next to each file as "
    "<file>.incoming. Or re-run with --overwrite to replace them (the current content is saved as "
    "<file>.orig).";

const std::string kButton1 = "struct Button {\n    var title: String\n}\n";
const std::string kButton2 = "struct Button {\n    var title: String\n    var role: Role\n}\n";
const std::string kButton3 =
    "struct Button {\n    var title: String\n    var role: Role\n    var size: Size\n}\n";
const std::string kMine = "struct Button {\n    var title: String // mine\n}\n";
const std::string kTokens = "let spacing = 8\n";

void publish(const test::CommandFixture& f, const std::string& version, const std::string& button) {
    f.publish(version, {test::component("velin-core", {{"Core/Tokens.swift", kTokens}}),
                        test::component("velin-button", {{"Button/Button.swift", button}}, {"velin-core"})});
}

TEST(AddCommand, NewUserWalkthrough) {
    test::CommandFixture f;
    publish(f, "1.0.0", kButton1);

    CLIOutcome outcome = f.run({"init", "--registry", "../registry"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;

    // A dry run shows the plan and writes nothing.
    const auto initialised = test::snapshot(f.project);
    outcome = f.run({"add", "velin-button", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    const std::string installPlan = "install    velin-core 1.0.0  (dependency)\n"
                                    "    create         " +
                                    kit("Core/Tokens.swift") +
                                    "\n"
                                    "install    velin-button 1.0.0\n"
                                    "    create         " +
                                    kit("Button/Button.swift") + "\n";
    EXPECT_EQ(outcome.standardOutput, installPlan + "\nDry run: nothing was changed.\n");
    EXPECT_EQ(test::snapshot(f.project), initialised);

    // add with a dependency, every failure on the way leaving the project as it was.
    outcome = test::sweepInjectedFailures(f, {"add", "velin-button"});
    EXPECT_EQ(outcome.standardOutput, installPlan + kNote + kDone);
    EXPECT_EQ(f.read(kit("Button/Button.swift")), kButton1);
    EXPECT_EQ(f.read(kit("Core/Tokens.swift")), kTokens);
    const std::string lock = f.read("corvel.lock.json");
    EXPECT_NE(lock.find("\"registry\" : \"" + f.identity() + "\""), std::string::npos) << lock;
    EXPECT_FALSE(fs::exists(f.project / ".corvel-staging"));

    // The same add again has nothing to do.
    outcome = f.run({"add", "velin-button"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardOutput, "unchanged  velin-core 1.0.0  (dependency)\nunchanged  velin-button "
                                      "1.0.0\n\nEverything is up to date.\n");

    // A new release and a local edit: update is refused with the diff.
    publish(f, "1.1.0", kButton2);
    f.write(kit("Button/Button.swift"), kMine);
    const auto edited = test::snapshot(f.project);
    const std::string path = kit("Button/Button.swift");
    const std::string diff = "--- local/" + path + "\n+++ registry/" + path +
                             " (1.1.0)\n@@ -1,3 +1,4 @@\n struct Button {\n-    var title: String // mine\n"
                             "+    var title: String\n+    var role: Role\n }\n";
    outcome = f.run({"update"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "error: 1 file has local changes or would be overwritten: " + path +
                                         ". Nothing was changed.\n\n" + diff + "\n\nhint: " + kHint + "\n");
    EXPECT_EQ(test::snapshot(f.project), edited);

    const std::string updatePlan = "update     velin-core 1.0.0 \u2192 1.1.0  (dependency)\n"
                                   "update     velin-button 1.0.0 \u2192 1.1.0\n";
    outcome = f.run({"update", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput, updatePlan + "    conflict       " + path +
                                          "\n\nConflicts would stop this operation:\n  " + path +
                                          "\n\nDry run: nothing was changed.\n");
    EXPECT_EQ(test::snapshot(f.project), edited);

    // --write-incoming keeps the edit and puts the registry's file beside it.
    outcome = test::sweepInjectedFailures(f, {"update", "--write-incoming"});
    EXPECT_EQ(outcome.standardOutput,
              updatePlan + "    incoming       " + path + "\n" + kNote +
                  "\nKept your version of 1 file. Merge by hand, then delete the .incoming "
                  "copies:\n  " +
                  path + ".incoming\n" + kDone);
    EXPECT_EQ(f.read(path), kMine);
    EXPECT_EQ(f.read(path + ".incoming"), kButton2);

    // --overwrite replaces it and keeps the edit as .orig.
    publish(f, "1.2.0", kButton3);
    outcome = test::sweepInjectedFailures(f, {"update", "velin-button", "--overwrite"});
    EXPECT_EQ(outcome.standardOutput, "update     velin-core 1.1.0 \u2192 1.2.0  (dependency)\n"
                                      "update     velin-button 1.1.0 \u2192 1.2.0\n    overwrite      " +
                                          path + "\n" + kNote + kDone);
    EXPECT_EQ(f.read(path), kButton3);
    EXPECT_EQ(f.read(path + ".orig"), kMine);
    EXPECT_EQ(f.read(path + ".incoming"), kButton2); // not the update's business

    // A run that died in the middle of its commit is rolled back by the next add.
    const auto installed = test::snapshot(f.project);
    FileTransaction interrupted{Project(f.project)};
    interrupted.abandonAfterChanges = 1;
    interrupted.apply({FileChange::write(path, "half-written"), FileChange::write("corvel.lock.json", "{}")});
    ASSERT_EQ(f.read(path), "half-written");
    ASSERT_TRUE(fs::exists(f.project / ".corvel-staging"));
    outcome = f.run({"add", "velin-button"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              "Recovered 1 interrupted operation: the project was restored to its previous state.\n"
              "unchanged  velin-core 1.2.0  (dependency)\nunchanged  velin-button 1.2.0\n\n"
              "Everything is up to date.\n");
    EXPECT_EQ(test::snapshot(f.project), installed);
}

} // namespace
} // namespace corvel
