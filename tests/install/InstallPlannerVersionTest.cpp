// Which version of each component a plan chooses, and which components count
// as requested.

#include <gtest/gtest.h>

#include <map>

#include "PlannerFixture.h"
#include "registry/RegistryError.h"
#include "support/TestRegistry.h"

namespace corvel::test {
namespace {

// Builds a component with one file at "<id>/<id>.swift" holding "<id> <version>", so each
// published release of the same id has different file content; the dependencies go straight
// through to component().
RegistryItemSource withFile(const std::string& id, const std::string& version,
                            std::vector<std::string> dependencies = {}) {
    return component(id, {{id + "/" + id + ".swift", id + " " + version + "\n"}}, std::move(dependencies));
}

// Searches the plan's items by id and throws if none matches, so a missing item fails the test
// with its id instead of leaving a dangling reference.
const ItemPlan& item(const InstallPlan& plan, const std::string& id) {
    for (const ItemPlan& item : plan.items)
        if (item.id == id)
            return item;
    throw std::runtime_error("no item " + id);
}

// Ids in the order the plan lists its items, used to check that a dependency comes before the
// items that name it.
std::vector<std::string> ids(const InstallPlan& plan) {
    std::vector<std::string> result;
    for (const ItemPlan& item : plan.items)
        result.push_back(item.id);
    return result;
}

// A lock entry where only the id, the version and the requested flag vary; tests use it to start
// from an earlier install of that version.
LockedItem locked(const std::string& id, const std::string& version, bool requested) {
    return LockedItem{id, version, "custom-velin", requested, {}, std::string(64, '0'), {}};
}

// x names c at 1.2.0, y names c at 1.5.0; c's latest is 2.0.0.
struct SharedDependency : PlannerFixture {
    // Each publish adds a release, so c exists at 1.2.0, 1.5.0 and 2.0.0. x pins c at 1.2.0 and y
    // pins it at 1.5.0, which lets the test tell the version a dependent names from c's latest.
    SharedDependency() {
        publish("1.2.0", {withFile("c", "1.2.0"), withFile("x", "1.2.0", {"c"})});
        publish("1.5.0", {withFile("c", "1.5.0"), withFile("y", "1.5.0", {"c"})});
        publish("2.0.0", {withFile("c", "2.0.0")});
    }
};

TEST(InstallPlannerVersions, TheLastRootResolvesFirstAndDecidesASharedDependency) {
    struct Case {
        std::vector<std::string> roots;
        std::vector<std::string> fetched;
        std::string planned;
        std::vector<std::string> order;
    };
    // fetched is the manifest order from the recording source, planned is the version c gets, and
    // order is the plan's item order with c first.
    const Case cases[] = {
        {{"x", "y"}, {"y@1.5.0", "c@2.0.0", "c@1.5.0", "x@1.2.0"}, "1.5.0", {"c", "x", "y"}},
        {{"y", "x"}, {"x@1.2.0", "c@2.0.0", "c@1.2.0", "y@1.5.0"}, "1.2.0", {"c", "y", "x"}},
    };
    for (const Case& test : cases) {
        SharedDependency fixture;
        const InstallPlan plan = fixture.planner().plan(test.roots, std::nullopt, fixture.emptyLock(), {});
        // Labels failures with the first root, which is enough to tell the two cases apart.
        SCOPED_TRACE(test.roots.front());
        EXPECT_EQ(fixture.source->manifests(), test.fetched);
        EXPECT_EQ(item(plan, "c").toVersion, test.planned);
        EXPECT_EQ(ids(plan), test.order);
        // c is reached only as a dependency, so it is not requested, while both roots are.
        EXPECT_FALSE(item(plan, "c").requested);
        EXPECT_TRUE(item(plan, "x").requested);
        EXPECT_TRUE(item(plan, "y").requested);
        EXPECT_EQ(plan.lock.item("c")->version, test.planned);
    }
}

TEST(InstallPlannerVersions, ALockedDependencyKeepsItsVersionOverALowerNamedOne) {
    PlannerFixture fixture;
    fixture.publish("0.9.0", {withFile("c", "0.9.0"), withFile("d", "0.9.0", {"c"})});
    fixture.publish("1.0.0", {withFile("c", "1.0.0")});
    fixture.publish("2.0.0", {withFile("c", "2.0.0")});
    ProjectLock lock = fixture.emptyLock();
    lock.set(locked("c", "1.0.0", true));

    // The same lock serves both runs. Clearing the recorded paths makes each run's manifest list
    // start empty.
    for (const bool prefer : {true, false}) {
        SCOPED_TRACE(prefer);
        fixture.source->fetched.clear();
        const InstallPlan plan =
            fixture.planner().plan({"d"}, std::nullopt, lock, {.preferInstalledVersion = prefer});
        EXPECT_EQ(fixture.source->manifests(), (std::vector<std::string>{"d@0.9.0", "c@2.0.0", "c@1.0.0"}));
        const ItemPlan& c = item(plan, "c");
        EXPECT_EQ(c.toVersion, "1.0.0");
        EXPECT_EQ(c.fromVersion, "1.0.0");
        // Its file is not on disk yet: the same version is repaired.
        EXPECT_EQ(c.action, ItemPlan::Action::repair);
        // Asked for by name once, it stays requested as a dependency.
        EXPECT_TRUE(c.requested);
        // The requested flag carries over into the new lock as well as the plan item.
        EXPECT_TRUE(plan.lock.item("c")->requested);
    }
}

// c's latest and the version d names are the same manifest path, so it is recorded once. c is
// still only a dependency and not requested.
TEST(InstallPlannerVersions, ADependencyNamedAtItsLatestIsFetchedOnce) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {withFile("c", "1.0.0"), withFile("d", "1.0.0", {"c"})});
    const InstallPlan plan = fixture.planner().plan({"d"}, std::nullopt, fixture.emptyLock(), {});
    EXPECT_EQ(fixture.source->manifests(), (std::vector<std::string>{"d@1.0.0", "c@1.0.0"}));
    EXPECT_FALSE(item(plan, "c").requested);
}

// Case table: with no version given, preferring the installed version picks the locked 1.1.0, and
// not preferring it picks the latest 1.3.0. A given version (1.2.0) wins either way.
TEST(InstallPlannerVersions, ARootFollowsTheGivenVersionThenTheLockWhenPreferredThenTheLatest) {
    PlannerFixture fixture;
    for (const std::string version : {"1.1.0", "1.2.0", "1.3.0"})
        fixture.publish(version, {withFile("r", version)});
    ProjectLock lock = fixture.emptyLock();
    lock.set(locked("r", "1.1.0", true));

    struct Case {
        bool prefer;
        std::optional<std::string> version;
        std::string planned;
    };
    const Case cases[] = {
        {true, std::nullopt, "1.1.0"},
        {false, std::nullopt, "1.3.0"},
        {true, "1.2.0", "1.2.0"},
        {false, "1.2.0", "1.2.0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.planned);
        fixture.source->fetched.clear();
        const InstallPlan plan =
            fixture.planner().plan({"r"}, test.version, lock, {.preferInstalledVersion = test.prefer});
        // Each case fetches exactly one root manifest, the chosen version, and never a second one
        // for the latest.
        EXPECT_EQ(fixture.source->manifests(), std::vector<std::string>{"r@" + test.planned});
        EXPECT_EQ(item(plan, "r").toVersion, test.planned);
        // 1.1.0 matches the locked version, but its file is not in the project, so it is repaired.
        // Any other version differs from the lock and is an update.
        EXPECT_EQ(item(plan, "r").action,
                  test.planned == "1.1.0" ? ItemPlan::Action::repair : ItemPlan::Action::update);
    }

    // A root named twice is planned once.
    fixture.source->fetched.clear();
    // With an empty lock the latest version 1.3.0 is chosen. The duplicate root collapses to one
    // item and one manifest fetch.
    const InstallPlan twice = fixture.planner().plan({"r", "r"}, std::nullopt, fixture.emptyLock(), {});
    EXPECT_EQ(ids(twice), std::vector<std::string>{"r"});
    EXPECT_EQ(fixture.source->manifests(), std::vector<std::string>{"r@1.3.0"});

    // A locked version the registry no longer lists.
    lock.set(locked("r", "1.0.5", true));
    // 1.0.5 was never published, so planning r against this lock fails with "unknown_version" even
    // with default options.
    const auto error = thrown<RegistryError>([&] { fixture.planner().plan({"r"}, std::nullopt, lock, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "unknown_version");
}

// a and b each depend on the other at 1.0.0. The planner reports the path a → b → a as a cycle
// only after fetching each manifest once, not by looping.
TEST(InstallPlannerVersions, ACycleIsReportedAfterEachManifestWasFetchedOnce) {
    // A build refuses a cycle: the registry is written by hand.
    PlannerFixture fixture;
    TestRegistry registry(fixture.registry);
    // Each pair is (id, dependency): one manifest with a single file, plus a single dependency
    // pinned at 1.0.0, added by hand because RegistryBuilder is not used here.
    for (const auto& [id, dependency] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
        const std::map<std::string, std::string> files{{std::string(id) + ".swift", "struct V {}\n"}};
        ComponentManifest manifest = TestRegistry::manifestOf(id, "1.0.0", files);
        manifest.dependencies.push_back({dependency, "1.0.0"});
        registry.add(manifest, files);
    }
    // Publishing happens once, after both manifests are added, so the index lists both.
    registry.publish();
    const auto error =
        thrown<RegistryError>([&] { fixture.planner().plan({"a"}, std::nullopt, fixture.emptyLock(), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, RegistryError::dependencyCycle({"a", "b", "a"}));
    EXPECT_EQ(fixture.source->manifests(), (std::vector<std::string>{"a@1.0.0", "b@1.0.0"}));
}

// Nothing is published, so any read of the index would fail. The errors seen therefore prove
// validation ran first. "ok" passes, and "Bad" is reported before "-x" is reached.
TEST(InstallPlannerVersions, ArgumentsAreCheckedBeforeTheIndexIsRead) {
    PlannerFixture fixture; // nothing published: reading the index would fail
    const auto identifier = thrown<RegistryError>([&] {
        fixture.planner().plan({"ok", "Bad", "-x"}, std::nullopt, fixture.emptyLock(), {});
    });
    ASSERT_TRUE(identifier);
    EXPECT_EQ(*identifier, RegistryError::invalidIdentifier("Bad"));

    const auto version =
        thrown<RegistryError>([&] { fixture.planner().plan({"ok"}, "1.0", fixture.emptyLock(), {}); });
    ASSERT_TRUE(version);
    EXPECT_EQ(version->kind(), RegistryError::Kind::invalidVersion);
    // Neither refusal fetched anything, not even registry.json.
    EXPECT_TRUE(fixture.source->fetched.empty());

    // Without roots the index is still read.
    EXPECT_ANY_THROW(fixture.planner().plan({}, std::nullopt, fixture.emptyLock(), {}));
    // An empty root list skips validation but still reads registry.json, which fails because
    // nothing was published.
    EXPECT_EQ(fixture.source->fetched, std::vector<std::string>{"registry.json"});
}

// The lock comes from another registry identity. Planning no roots yields no items and no changes,
// and returns the same entries under this source's identity.
TEST(InstallPlannerVersions, NoRootsGiveAnEmptyPlanWithTheLockOfThisRegistry) {
    PlannerFixture fixture;
    fixture.publish("1.0.0", {withFile("a", "1.0.0")});
    ProjectLock lock("file:///elsewhere", {locked("a", "1.0.0", true)}, {});
    const InstallPlan plan = fixture.planner().plan({}, std::nullopt, lock, {});
    EXPECT_TRUE(plan.items.empty());
    EXPECT_TRUE(plan.changes.empty());
    EXPECT_TRUE(plan.isNoOp());
    lock.registry = fixture.source->identity();
    EXPECT_EQ(plan.lock, lock);
}

} // namespace
} // namespace corvel::test
