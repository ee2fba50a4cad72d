// Applying a plan as one transaction, and the error that refuses conflicts.

#include <gtest/gtest.h>

#include "PlannerFixture.h"
#include "TransactionFixture.h"
#include "registry/RegistryJSON.h"

namespace corvel::test {
namespace {

std::string lines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

// The message counts the files with singular or plural wording and lists the paths in the given
// order, unsorted (a, c, b). details joins the diffs, each followed by one line feed.
TEST(InstallPlannerConflictError, MessageHintAndExcerpts) {
    const CLIError single = InstallPlanner::conflictError({{"Sources/A.swift", "-a\n+b\n"}});
    EXPECT_EQ(single.code, "local_modifications");
    EXPECT_EQ(single.exitCode, ExitCode::conflict);
    EXPECT_EQ(single.message,
              "1 file has local changes or would be overwritten: Sources/A.swift. Nothing was changed.");
    EXPECT_EQ(single.hint,
              "Merge by hand: re-run with --write-incoming to get the registry version next to each file "
              "as <file>.incoming. Or re-run with --overwrite to replace them (the current content is "
              "saved as <file>.orig).");
    // The single diff plus its separating line feed.
    EXPECT_EQ(single.details, "-a\n+b\n\n");

    const CLIError three = InstallPlanner::conflictError({{"a", ""}, {"c", ""}, {"b", ""}});
    EXPECT_EQ(three.message,
              "3 files have local changes or would be overwritten: a, c, b. Nothing was changed.");
    // Empty diffs (line endings only) contribute one line feed each.
    EXPECT_EQ(three.details, "\n\n\n");

    struct Case {
        std::string diff;
        std::string excerpt;
    };
    const std::string more = " more lines; run `corvel diff` for the whole file)";
    // A diff of up to 80 lines is kept whole. A longer one keeps 80 lines without the last line
    // feed, then adds "\n… (N more lines…)". For example, 100 lines give N = 20. A final piece
    // without a line feed counts as a line, so 80 lines plus "tail" make 81 and give N = 1.
    const Case cases[] = {
        {lines(80), lines(80)},
        {lines(81), lines(80).substr(0, lines(80).size() - 1) + "\n\u2026 (1" + more},
        {lines(100), lines(80).substr(0, lines(80).size() - 1) + "\n\u2026 (20" + more},
        // Without a final line feed the last piece is a line too.
        {lines(80) + "tail", lines(80).substr(0, lines(80).size() - 1) + "\n\u2026 (1" + more},
        {lines(79) + "tail", lines(79) + "tail"},
    };
    for (const Case& test : cases) {
        const CLIError error = InstallPlanner::conflictError({{"p", test.diff}, {"q", "x\n"}});
        // Every excerpt is followed by a line feed, and then the second file's "x\n" gets its own.
        EXPECT_EQ(error.details, test.excerpt + "\n" + "x\n\n");
    }
}

// "a" installed at 1.0.0 with two files; 1.1.0 changes one of them.
struct Installed : PlannerFixture {
    // Publishes both versions but installs 1.0.0, so the disk and the stored lock start at the
    // older version.
    Installed() {
        publish("1.0.0", {component("a", {{"A/One.swift", "1\n"}, {"A/Two.swift", "2\n"}})});
        publish("1.1.0", {component("a", {{"A/One.swift", "1, new\n"}, {"A/Two.swift", "2, new\n"}})});
        lock = install({"a"}, "1.0.0", emptyLock());
    }
    ProjectLock lock;
};

// Installing writes the files and then the lock; the lock on disk equals the encoding of the
// returned lock and loads back equal through Project.
TEST(InstallPlannerApply, WritesTheChangesAndThenTheLock) {
    Installed fixture;
    EXPECT_EQ(fixture.read(sourcePath("A/One.swift")), "1\n");
    EXPECT_EQ(fixture.read("corvel.lock.json"), RegistryJSON::encode(fixture.lock));

    const ProjectLock updated = fixture.install({"a"}, "1.1.0", fixture.lock);
    EXPECT_EQ(fixture.read(sourcePath("A/One.swift")), "1, new\n");
    EXPECT_EQ(fixture.read(sourcePath("A/Two.swift")), "2, new\n");
    EXPECT_EQ(fixture.read("corvel.lock.json"), RegistryJSON::encode(updated));
    // loadLock takes the source's identity.
    EXPECT_EQ(Project(fixture.root).loadLock(fixture.source->identity()), updated);

    // Planned again, nothing is left to do.
    const InstallPlan again = fixture.planner().plan({"a"}, std::nullopt, updated, {});
    // After the update, planning again finds every item unchanged and has no file changes.
    EXPECT_TRUE(again.isNoOp());
    EXPECT_TRUE(again.changes.empty());
}

// The lock file is deleted first; the same-version plan has no file changes, yet apply still
// writes the lock.
TEST(InstallPlannerApply, APlanWithoutChangesStillWritesTheLock) {
    Installed fixture;
    std::filesystem::remove(fixture.root / "corvel.lock.json");
    const Snapshot before = snapshot(fixture.root);
    const InstallPlan plan = fixture.planner().plan({"a"}, "1.0.0", fixture.lock, {});
    ASSERT_TRUE(plan.changes.empty());
    fixture.planner().apply(plan);
    Snapshot expected = before;
    // Snapshot marks a file's content with the "f:" prefix, so the only difference expected is the
    // new lock file.
    expected["corvel.lock.json"] = "f:" + RegistryJSON::encode(plan.lock);
    EXPECT_EQ(snapshot(fixture.root), expected);
}

// A local edit to One.swift makes a conflict while Two.swift still has a change queued. apply
// throws before it creates anything, even the staging folder.
TEST(InstallPlannerApply, AConflictRefusesThePlanBeforeAnythingIsCreated) {
    Installed fixture;
    fixture.write(sourcePath("A/One.swift"), "mine\n");
    const Snapshot before = snapshot(fixture.root);
    const InstallPlan plan = fixture.planner().plan({"a"}, "1.1.0", fixture.lock, {});
    ASSERT_TRUE(plan.hasConflicts());
    EXPECT_FALSE(plan.changes.empty()); // Two.swift would be replaced

    // thrown returns the caught CLIError, or nothing when the call does not throw.
    const auto error = thrown<CLIError>([&] { fixture.planner().apply(plan); });
    ASSERT_TRUE(error);
    // apply refuses with the same error that conflictError builds from the plan's own conflicts.
    EXPECT_EQ(*error, InstallPlanner::conflictError(plan.conflicts));
    EXPECT_EQ(snapshot(fixture.root), before);
    EXPECT_FALSE(std::filesystem::exists(fixture.root / ".corvel-staging"));
}

// failAfterChanges equals the number of file changes (2), so both files are replaced and the
// failure comes just before the lock step, which forces the undo of both.
TEST(InstallPlannerApply, AFailureJustBeforeTheLockUndoesEveryFile) {
    Installed fixture;
    const Snapshot before = snapshot(fixture.root);
    const InstallPlan plan = fixture.planner().plan({"a"}, "1.1.0", fixture.lock, {});
    ASSERT_EQ(plan.changes.size(), 2u);

    FileTransaction transaction{Project(fixture.root)};
    // This apply overload takes the caller's transaction, so the test hook is used.
    transaction.failAfterChanges = static_cast<int64_t>(plan.changes.size());
    const auto error = thrown<CLIError>([&] { fixture.planner().apply(plan, transaction); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "injected_failure");
    EXPECT_EQ(error->message, "Injected failure after 2 changes.");
    EXPECT_EQ(snapshot(fixture.root), before);
    EXPECT_FALSE(std::filesystem::exists(fixture.root / ".corvel-staging"));
}

} // namespace
} // namespace corvel::test
