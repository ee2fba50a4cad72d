// The decision for every file of a component, the changes and conflicts it
// leads to, the component's action and its new lock entry.

#include <gtest/gtest.h>

#include "PlannerFixture.h"
#include "cli/CLIError.h"
#include "registry/RegistryHash.h"

namespace corvel::test {
namespace {

// The one file of component "a", as a project path.
const std::string one = sourcePath("A/One.swift");
// Content at 1.0.0.
const std::string version1 = "one\n";
// Content at 1.1.0.
const std::string version2 = "one\nnew\n";
// A local edit that matches neither published version.
const std::string edited = "one\nmine\n";

// "a" at 1.0.0 and 1.1.0 with one file that 1.1.0 changes.
struct OneFile : PlannerFixture {
    // Publishes both versions without installing either; each test installs what it needs.
    OneFile() {
        publish("1.0.0", {component("a", {{"A/One.swift", version1}})});
        publish("1.1.0", {component("a", {{"A/One.swift", version2}})});
    }
};

// Flattens plan.changes into path and content pairs in their order, with a delete shown as
// "<delete>", so a case lists writes and deletes in one vector.
std::vector<std::pair<std::string, std::string>> writes(const InstallPlan& plan) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const FileChange& change : plan.changes)
        result.emplace_back(change.path,
                            change.action == FileChange::Action::write ? *change.data : "<delete>");
    return result;
}

// Each case installs 1.0.0, sets the disk state and then plans 1.1.0. A missing file is created,
// and a file that already has the new content is left unchanged. The installed content is
// replaced. An edit is a conflict unless overwrite saves it as .orig before the new content, or
// writeIncoming writes only .incoming; with both set, overwrite wins.
TEST(InstallPlannerFiles, EachDecisionOnAnInstalledFileWhoseNewVersionDiffers) {
    using Action = FilePlan::Action;
    using Writes = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::optional<std::string> disk;
        InstallOptions options;
        Action action;
        Writes changes;
        bool conflict;
    };
    // Each row gives its name, the disk content (none for a deleted file), the options, then the
    // expected file action, writes and conflict flag.
    const Case cases[] = {
        {"missing", std::nullopt, {}, Action::create, {{one, version2}}, false},
        {"already new", version2, {}, Action::unchanged, {}, false},
        {"as installed", version1, {}, Action::replace, {{one, version2}}, false},
        {"edited", edited, {}, Action::conflict, {}, true},
        {"edited, overwrite",
         edited,
         {.overwrite = true},
         Action::overwrite,
         {{one + ".orig", edited}, {one, version2}},
         false},
        {"edited, incoming",
         edited,
         {.writeIncoming = true},
         Action::incoming,
         {{one + ".incoming", version2}},
         false},
        {"edited, both",
         edited,
         {true, true, true},
         Action::overwrite,
         {{one + ".orig", edited}, {one, version2}},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh fixture per case keeps one case's disk state out of the next.
        OneFile fixture;
        const ProjectLock lock = fixture.install({"a"}, "1.0.0", fixture.emptyLock());
        if (test.disk)
            fixture.write(one, *test.disk);
        else
            std::filesystem::remove(fixture.root / one);
        // The fetch record is cleared after the install, so the count checked below covers only
        // this plan.
        fixture.source->fetched.clear();

        // The arguments are the root components, the target version, the current lock and the
        // options.
        const InstallPlan plan = fixture.planner().plan({"a"}, "1.1.0", lock, test.options);
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].action, ItemPlan::Action::update);
        EXPECT_EQ(plan.items[0].fromVersion, "1.0.0");
        // Every case keeps the item action as update from 1.0.0; only the file decision differs.
        EXPECT_EQ(plan.items[0].files, (std::vector<FilePlan>{{one, test.action}}));
        // A conflict writes nothing, and a file already matching writes nothing either.
        EXPECT_EQ(writes(plan), test.changes);
        EXPECT_EQ(plan.hasConflicts(), test.conflict);
        // Only what is written or compared is fetched.
        EXPECT_EQ(fixture.source->files(), test.action == Action::unchanged ? 0u : 1u);
        // The lock always records the registry's file, whatever stays on disk.
        EXPECT_EQ(plan.lock.item("a")->files,
                  (std::vector<ManifestFile>{
                      {one, RegistryHash::sha256(version2), static_cast<int64_t>(version2.size())}}));
        // The new version goes into the lock even when the plan has a conflict.
        EXPECT_EQ(plan.lock.item("a")->version, "1.1.0");
    }
}

// The diff goes from the local text to the registry text in unified form, with the version in the
// registry header and unchanged lines prefixed by a space.
TEST(InstallPlannerFiles, AConflictCarriesTheDiffFromTheLocalToTheRegistryContent) {
    OneFile fixture;
    const ProjectLock lock = fixture.install({"a"}, "1.0.0", fixture.emptyLock());
    fixture.write(one, edited);
    const InstallPlan plan = fixture.planner().plan({"a"}, "1.1.0", lock, {});
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].path, one);
    // Both versions share "one", so the hunk covers the two lines with a single changed line.
    EXPECT_EQ(plan.conflicts[0].diff, "--- local/" + one + "\n+++ registry/" + one +
                                          " (1.1.0)\n@@ -1,2 +1,2 @@\n one\n-mine\n+new\n");
}

// With an empty lock, a file already on disk is unchanged only when its bytes match. Any other
// content is a conflict, even when only the line endings differ. No case queues a change, because
// a match needs none and a conflict blocks writing.
TEST(InstallPlannerFiles, FilesTheDeveloperAlreadyHasWhenNothingIsLocked) {
    OneFile fixture;
    struct Case {
        const char* name;
        std::string disk;
        FilePlan::Action action;
        std::optional<std::string> diff;
    };
    const Case cases[] = {
        {"same content", version2, FilePlan::Action::unchanged, std::nullopt},
        {"hand-written", "struct Mine {}\n", FilePlan::Action::conflict, "--- local/"},
        // Line endings alone: a conflict, with an empty diff.
        {"CRLF", "one\r\nnew\r\n", FilePlan::Action::conflict, ""},
    };
    // The one fixture is reused; each case overwrites the file before planning.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fixture.write(one, test.disk);
        const InstallPlan plan = fixture.planner().plan({"a"}, std::nullopt, fixture.emptyLock(), {});
        EXPECT_EQ(plan.items[0].action, ItemPlan::Action::install);
        EXPECT_EQ(plan.items[0].files, (std::vector<FilePlan>{{one, test.action}}));
        EXPECT_TRUE(plan.changes.empty());
        // Only a conflict carries a diff, so the conflict count follows whether the case expects
        // one.
        ASSERT_EQ(plan.conflicts.size(), test.diff ? 1u : 0u);
        if (test.diff) {
            // Only the start of the diff is checked; for the line-ending case the expected start
            // is empty, which the exact conflict count above backs up.
            EXPECT_EQ(plan.conflicts[0].diff.substr(0, test.diff->size()), *test.diff);
        }
        // The lock lists the registry file whatever the decision.
        EXPECT_EQ(plan.lock.item("a")->files.size(), 1u);
    }
}

// Version 2.0.0 drops three files. One already gone from disk is not planned at all. An edited one
// is kept as keepModified, and one matching its installed content is deleted.
TEST(InstallPlannerFiles, FilesTheNewVersionDropsAreDeletedOrKept) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"A/Keep.swift", "keep\n"},
                                              {"A/Gone.swift", "gone\n"},
                                              {"A/Same.swift", "same\n"},
                                              {"A/Mine.swift", "mine\n"}})});
    fixture.publish("2.0.0", {component("a", {{"A/Keep.swift", "keep\n"}})});
    const ProjectLock lock = fixture.install({"a"}, "1.0.0", fixture.emptyLock());
    // Gone.swift was removed by hand, so nothing is planned for it.
    std::filesystem::remove(fixture.root / sourcePath("A/Gone.swift"));
    fixture.write(sourcePath("A/Mine.swift"), "mine, edited\n");
    fixture.source->fetched.clear();

    const InstallPlan plan = fixture.planner().plan({"a"}, "2.0.0", lock, {});
    EXPECT_EQ(plan.items[0].action, ItemPlan::Action::update);
    // File plans are listed sorted by path.
    EXPECT_EQ(plan.items[0].files,
              (std::vector<FilePlan>{{sourcePath("A/Keep.swift"), FilePlan::Action::unchanged},
                                     {sourcePath("A/Mine.swift"), FilePlan::Action::keepModified},
                                     {sourcePath("A/Same.swift"), FilePlan::Action::delete_}}));
    // The only change is the delete; the kept edit is not touched.
    EXPECT_EQ(plan.changes, std::vector<FileChange>{FileChange::delete_(sourcePath("A/Same.swift"))});
    // No content is fetched, because no decision here needed the registry's bytes.
    EXPECT_EQ(fixture.source->files(), 0u);
    // The lock keeps only the file the new version lists.
    ASSERT_EQ(plan.lock.item("a")->files.size(), 1u);
    EXPECT_EQ(plan.lock.item("a")->files[0].path, sourcePath("A/Keep.swift"));
}

// Planning the installed version again gives unchanged, a no-op and an equal lock; once a file is
// removed, the same plan becomes a repair.
TEST(InstallPlannerFiles, TheComponentActionOfTheLockedVersion) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"A/One.swift", "1\n"}, {"A/Two.swift", "2\n"}})});
    const ProjectLock lock = fixture.install({"a"}, std::nullopt, fixture.emptyLock());

    const InstallPlan same = fixture.planner().plan({"a"}, std::nullopt, lock, {});
    EXPECT_EQ(same.items[0].action, ItemPlan::Action::unchanged);
    EXPECT_TRUE(same.isNoOp());
    EXPECT_TRUE(same.changes.empty());
    EXPECT_EQ(same.lock, lock);

    std::filesystem::remove(fixture.root / sourcePath("A/Two.swift"));
    const InstallPlan repair = fixture.planner().plan({"a"}, std::nullopt, lock, {});
    EXPECT_EQ(repair.items[0].action, ItemPlan::Action::repair);
    EXPECT_FALSE(repair.isNoOp());
    // The repair writes back only the missing file, leaving the file still on disk alone.
    EXPECT_EQ(repair.changes, std::vector<FileChange>{FileChange::write(sourcePath("A/Two.swift"), "2\n")});
}

// "top" depends on "base", so base's changes come first. Within base the order is by path,
// although B was listed first. With overwrite, the .orig of the edited file comes just before the
// file itself.
TEST(InstallPlannerFiles, ChangesFollowTheInstallationOrderThenTheManifestOrder) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("base", {{"Base/B.swift", "b\n"}, {"Base/A.swift", "a\n"}}),
                              component("top", {{"Top/T.swift", "t\n"}}, {"base"})});
    fixture.write(sourcePath("Base/B.swift"), "edited\n");
    // Only "top" is requested; "base" is pulled in through the dependency.
    const InstallPlan plan =
        fixture.planner().plan({"top"}, std::nullopt, fixture.emptyLock(), {.overwrite = true});
    std::vector<std::string> paths;
    for (const FileChange& change : plan.changes)
        paths.push_back(change.path);
    // The builder lists a manifest's files sorted by path.
    EXPECT_EQ(paths, (std::vector<std::string>{sourcePath("Base/A.swift"), sourcePath("Base/B.swift.orig"),
                                               sourcePath("Base/B.swift"), sourcePath("Top/T.swift")}));
    // The lock records base as top's dependency and marks base as not requested.
    EXPECT_EQ(plan.lock.item("top")->dependencies, std::vector<std::string>{"base"});
    EXPECT_FALSE(plan.lock.item("base")->requested);
}

// The collision is a path_collision with the invalidData exit code and no hint.
TEST(InstallPlannerFiles, PathsClaimedByAnotherComponentCollide) {
    // Two components whose paths differ only in letter case: the later one
    // fails; both are named with its spelling of the path.
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"Shared/View.swift", "a\n"}})});
    fixture.publish("1.0.0", {component("b", {{"shared/view.swift", "b\n"}})});
    // Planning both components must fail before any plan is returned.
    const auto cased = thrown<CLIError>([&] {
        fixture.planner().plan({"a", "b"}, std::nullopt, fixture.emptyLock(), {});
    });
    ASSERT_TRUE(cased);
    EXPECT_EQ(cased->code, "path_collision");
    EXPECT_EQ(cased->message,
              "Paths \"a: Sources/Kit/shared/view.swift\" and \"b: Sources/Kit/shared/view.swift\" "
              "collide.");
    EXPECT_EQ(cased->exitCode, ExitCode::invalidData);
    EXPECT_FALSE(cased->hint);
}

// "a" owned Shared.swift in the old lock, so in both orders of the roots "b" listing that file
// collides with "a", even though 2.0.0 moves it over.
TEST(InstallPlannerFiles, OwnershipIsJudgedAgainstTheLockAsItWas) {
    // "a" drops a file that "b" now lists: "b" collides with "a" whatever the order.
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"A/A.swift", "a\n"}, {"Shared.swift", "s\n"}})});
    // The lock is taken at 1.0.0, while "a" still lists Shared.swift.
    const ProjectLock lock = fixture.install({"a"}, std::nullopt, fixture.emptyLock());
    fixture.publish("2.0.0",
                    {component("a", {{"A/A.swift", "a\n"}}), component("b", {{"Shared.swift", "s\n"}})});
    // Both orders of the roots must give the same error.
    for (const std::vector<std::string>& roots : {std::vector<std::string>{"a", "b"}, {"b", "a"}}) {
        const auto error = thrown<CLIError>([&] { fixture.planner().plan(roots, std::nullopt, lock, {}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message,
                  "Paths \"a: Sources/Kit/Shared.swift\" and \"b: Sources/Kit/Shared.swift\" collide.");
    }
}

// A directory at a file's path stops planning with unsafe_path, whether the new version still
// lists the file or drops it.
TEST(InstallPlannerFiles, ADirectoryInTheWayEndsThePlan) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"A/One.swift", "1\n"}, {"A/Two.swift", "2\n"}})});
    fixture.publish("2.0.0", {component("a", {{"A/One.swift", "1\n"}})});
    const ProjectLock lock = fixture.install({"a"}, "1.0.0", fixture.emptyLock());

    // At a file the new version lists, and at a file it drops.
    for (const std::string& path : {sourcePath("A/One.swift"), sourcePath("A/Two.swift")}) {
        SCOPED_TRACE(path);
        // The file is replaced by an empty directory of the same name.
        std::filesystem::remove(fixture.root / path);
        std::filesystem::create_directory(fixture.root / path);
        const auto error = thrown<CLIError>([&] { fixture.planner().plan({"a"}, "2.0.0", lock, {}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, "unsafe_path");
        EXPECT_EQ(error->message, "Unsafe path \"" + path + "\": a directory is in the way.");
        EXPECT_EQ(error->exitCode, ExitCode::invalidData);
        // Removing the empty directory leaves the path missing, so the next case starts with only
        // its own obstacle.
        std::filesystem::remove(fixture.root / path);
    }
}

// A directory already holding a file at the .orig or .incoming path stops planning, instead of
// keeping the edit there.
TEST(InstallPlannerFiles, ADirectoryWhereAnEditedFileWouldBeKeptEndsThePlan) {
    const std::pair<std::string, InstallOptions> cases[] = {
        {one + ".orig", {.overwrite = true}},
        {one + ".incoming", {.writeIncoming = true}},
    };
    for (const auto& [path, options] : cases) {
        SCOPED_TRACE(path);
        OneFile fixture;
        const ProjectLock lock = fixture.install({"a"}, "1.0.0", fixture.emptyLock());
        fixture.write(one, edited);
        // Writing notes.txt under the path makes that path a folder with content in it.
        fixture.write(path + "/notes.txt", "precious\n");
        const auto error = thrown<CLIError>([&] { fixture.planner().plan({"a"}, "1.1.0", lock, options); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, CLIError("unsafe_path", "Unsafe path \"" + path + "\": a directory is in the way.",
                                   std::nullopt, std::nullopt, ExitCode::invalidData));
    }
}

// Opening a FIFO for reading blocks until a writer appears, so the planner must fail with a
// filesystem_error instead of waiting.
TEST(InstallPlannerFiles, AFifoAtAProjectPathIsAReadErrorNotAHang) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {component("a", {{"A/One.swift", "1\n"}})});
    const std::filesystem::path fifo = fixture.root / sourcePath("A/One.swift");
    std::filesystem::create_directories(fifo.parent_path());
    makeFifo(fifo);
    // returnsWithin fails the test if the call does not return within five seconds.
    EXPECT_TRUE(returnsWithin(std::chrono::seconds(5), fifo, [&] {
        EXPECT_THROW(fixture.planner().plan({"a"}, std::nullopt, fixture.emptyLock(), {}),
                     std::filesystem::filesystem_error);
    }));
}

} // namespace
} // namespace corvel::test
