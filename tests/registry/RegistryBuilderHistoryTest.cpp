// How builds carry the index entries and the changelogs of earlier builds.

#include "registry/RegistryBuilder.h"

#include "registry/BuilderFixture.h"
#include "support/ThrownError.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvel {
namespace {

using test::builder;
using test::item;
using test::readFile;
using test::readIndex;
using test::readManifest;
using test::theme;
using test::writeFile;
namespace fs = std::filesystem;

// State is a temporary directory and the registry root inside it; the helpers read back the index
// and manifests the builds wrote.
class RegistryBuilderHistoryTest : public ::testing::Test {
  protected:
    /// Publishes `id` at each version in turn, with notes naming the version.
    void publish(const std::string& id, const std::vector<std::string>& versions) {
        for (const auto& version : versions) {
            RegistryItemSource source = item(id);
            source.changes = {"Changes in " + version};
            // One build per version, each with a single item, so every build after the first meets
            // the index and manifests of the earlier ones.
            builder(root, version).build({source}, {}, {});
        }
    }

    // Version rows in the order the index stores them.
    std::vector<std::string> versionsOf(const std::string& id) {
        const RegistryIndex index = readIndex(root);
        std::vector<std::string> versions;
        for (const auto& row : index.item(id)->versions)
            versions.push_back(row.version);
        return versions;
    }

    std::vector<std::string> changelogVersions(const std::string& id, const std::string& version) {
        std::vector<std::string> versions;
        for (const auto& change : readManifest(root, id, version).changelog)
            versions.push_back(change.version);
        return versions;
    }

    void rewriteIndex(const std::function<void(RegistryIndex&)>& change) {
        RegistryIndex index = readIndex(root);
        change(index);
        // Writes the changed index back in RegistryJSON encoding, as a hand edit between builds
        // would.
        writeFile(root / "registry.json", RegistryJSON::encode(index));
    }

    test::TempDir temp;
    fs::path root = temp / "registry";
};

TEST_F(RegistryBuilderHistoryTest, NewerVersionCarriesTheLatestChangelog) {
    publish("alpha", {"1.0.0", "1.1.0", "1.2.0"});

    EXPECT_EQ(versionsOf("alpha"), (std::vector<std::string>{"1.0.0", "1.1.0", "1.2.0"}));
    EXPECT_EQ(readIndex(root).item("alpha")->latest, "1.2.0");
    const auto changelog = readManifest(root, "alpha", "1.2.0").changelog;
    // Newest first: each build puts its own entry ahead of the changelog of the latest published
    // manifest.
    EXPECT_EQ(changelog, (std::vector<ManifestChange>{{"1.2.0", "2026-01-15", {"Changes in 1.2.0"}},
                                                      {"1.1.0", "2026-01-15", {"Changes in 1.1.0"}},
                                                      {"1.0.0", "2026-01-15", {"Changes in 1.0.0"}}}));
}

TEST_F(RegistryBuilderHistoryTest, LowerVersionTakesItsPlaceAndTheLatestHistory) {
    publish("alpha", {"1.0.0", "1.1.0", "1.0.1"});

    EXPECT_EQ(versionsOf("alpha"), (std::vector<std::string>{"1.0.0", "1.0.1", "1.1.0"}));
    EXPECT_EQ(readIndex(root).item("alpha")->latest, "1.1.0");
    // 1.0.1 lands between the others in the index, but its changelog is its own entry followed by
    // the history of 1.1.0, the latest manifest, not that of 1.0.0.
    EXPECT_EQ(changelogVersions("alpha", "1.0.1"), (std::vector<std::string>{"1.0.1", "1.1.0", "1.0.0"}));
}

TEST_F(RegistryBuilderHistoryTest, VersionsFollowPrecedenceNotTextOrder) {
    publish("alpha", {"2.0.0", "10.0.0", "2.0.0-beta.1", "2.0.0-beta.11", "2.0.0-beta.2"});
    // Text order would put 10.0.0 before 2.0.0 and beta.11 before beta.2.
    EXPECT_EQ(versionsOf("alpha"),
              (std::vector<std::string>{"2.0.0-beta.1", "2.0.0-beta.2", "2.0.0-beta.11", "2.0.0", "10.0.0"}));
    EXPECT_EQ(readIndex(root).item("alpha")->latest, "10.0.0");
}

TEST_F(RegistryBuilderHistoryTest, PreviousEntryForTheBuiltVersionIsReplaced) {
    publish("alpha", {"1.0.0", "1.1.0"});
    // The latest manifest already speaks of 1.2.0 (a build of it that was rolled back by hand).
    ComponentManifest latest = readManifest(root, "alpha", "1.1.0");
    latest.changelog.insert(latest.changelog.begin(), ManifestChange{"1.2.0", "2025-12-31", {"Withdrawn"}});
    writeFile(root / "components/alpha/1.1.0/manifest.json", RegistryJSON::encode(latest));

    publish("alpha", {"1.2.0"});
    const auto changelog = readManifest(root, "alpha", "1.2.0").changelog;
    ASSERT_EQ(changelog.size(), 3u);
    EXPECT_EQ(changelog[0].changes, std::vector<std::string>{"Changes in 1.2.0"});
    // The stale 1.2.0 entry from the 1.1.0 manifest is replaced by the new one, not kept beside
    // it, so three entries remain.
    EXPECT_EQ(changelogVersions("alpha", "1.2.0"), (std::vector<std::string>{"1.2.0", "1.1.0", "1.0.0"}));
}

TEST_F(RegistryBuilderHistoryTest, UnusablePreviousManifestShortensTheChangelog) {
    const fs::path latest = root / "components/alpha/1.1.0/manifest.json";
    struct Case {
        std::string name;
        std::function<void()> spoil;
    };
    // Removing the last version row drops 1.1.0, since the rows are in ascending order.
    const std::vector<Case> cases{
        {"missing", [&] { fs::remove(latest); }},
        {"not a manifest", [&] { writeFile(latest, "{}"); }},
        {"too large", [&] { writeFile(latest, std::string(RegistryJSON::maximumDocumentBytes + 1, ' ')); }},
        {"latest not listed",
         [&] { rewriteIndex([](RegistryIndex& index) { index.items[0].versions.pop_back(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty root and a fresh two-version history.
        fs::remove_all(root);
        publish("alpha", {"1.0.0", "1.1.0"});
        c.spoil();
        publish("alpha", {"1.2.0"});
        // None of these is an error; the build starts the history afresh with its own entry only.
        EXPECT_EQ(changelogVersions("alpha", "1.2.0"), std::vector<std::string>{"1.2.0"});
    }
}

TEST_F(RegistryBuilderHistoryTest, PreviousIndexPathsAreNotFollowedOutOfTheRegistry) {
    // A manifest with a history sits outside the registry.
    publish("alpha", {"1.0.0", "1.1.0"});
    const std::string outside = readFile(root / "components/alpha/1.1.0/manifest.json");
    // The copied manifest carries the 1.1.0 and 1.0.0 history, so reading it would show in the
    // changelog.
    writeFile(temp / "outside/manifest.json", outside);

    for (const std::string& path :
         {std::string("../outside/manifest.json"), (temp / "outside/manifest.json").string()}) {
        SCOPED_TRACE(path);
        rewriteIndex([&](RegistryIndex& index) { index.items[0].versions.back().path = path; });
        // Clears 1.2.0 from the previous iteration, so it is built anew rather than met as a
        // published version.
        fs::remove_all(root / "components/alpha/1.2.0");
        // The unsafe row stays in the entry, so the index check refuses it in the end.
        const auto error = thrown<RegistryError>([&] { publish("alpha", {"1.2.0"}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), RegistryError::Kind::unsafePath);
        // The 1.2.0 manifest was written before the index check failed, and its changelog holds
        // only its own entry.
        EXPECT_EQ(changelogVersions("alpha", "1.2.0"), std::vector<std::string>{"1.2.0"});
    }
}

TEST_F(RegistryBuilderHistoryTest, RebuildingTheLatestVersionWithHistoryIsRefused) {
    publish("alpha", {"1.0.0", "1.1.0"});
    RegistryItemSource source = item("alpha");
    source.changes = {"Changes in 1.1.0"};

    // The same notes as the published 1.1.0, yet without overwrite the build is refused as
    // immutable.
    EXPECT_EQ(thrown<RegistryError>([&] { builder(root, "1.1.0").build({source}, {}, {}); }),
              RegistryError::immutableVersion("alpha", "1.1.0"));
    // With overwrite allowed the rebuild goes through, and it keeps no history from the manifest
    // it replaces.
    builder(root, "1.1.0", true).build({source}, {}, {});
    EXPECT_EQ(changelogVersions("alpha", "1.1.0"), std::vector<std::string>{"1.1.0"});
    EXPECT_EQ(versionsOf("alpha"), (std::vector<std::string>{"1.0.0", "1.1.0"}));
}

TEST_F(RegistryBuilderHistoryTest, UntouchedEntriesStayAndTouchedOnesTakeTheNewNames) {
    builder(root).build({item("alpha"), item("beta")}, {theme("ocean"), theme("dusk")}, {});
    const RegistryIndex before = readIndex(root);
    // Hand-made order: the build sorts what it writes.
    rewriteIndex([](RegistryIndex& index) { std::swap(index.items[0], index.items[1]); });

    RegistryItemSource alpha = item("alpha");
    alpha.name = "Alpha Renamed";
    alpha.kind = "primitive";
    alpha.category = std::nullopt;
    alpha.description = "New summary";
    // Alpha is rebuilt with new names and aaa is added; beta and the ocean theme are not part of
    // this build.
    builder(root, "1.1.0").build({alpha, item("aaa")}, {theme("dusk", "dark")}, {});

    const RegistryIndex after = readIndex(root);
    ASSERT_EQ(after.items.size(), 3u);
    // Entries come out sorted by identifier, whatever order the stored index had.
    EXPECT_EQ(after.items[0].id, "aaa");
    EXPECT_EQ(after.items[1].id, "alpha");
    EXPECT_EQ(after.items[1].name, "Alpha Renamed");
    EXPECT_EQ(after.items[1].kind, "primitive");
    EXPECT_EQ(after.items[1].category, std::nullopt);
    EXPECT_EQ(after.items[1].summary, "New summary");
    EXPECT_EQ(after.items[1].latest, "1.1.0");
    EXPECT_EQ(after.items[1].versions.size(), 2u);
    // An entry left out of the build is kept exactly, name, kind and versions included.
    EXPECT_EQ(after.items[2], *before.item("beta"));
    ASSERT_EQ(after.themes.size(), 2u);
    // dusk sorts before ocean and gained its 1.1.0 row.
    EXPECT_EQ(after.themes[0].versions.size(), 2u);
    EXPECT_EQ(after.themes[1], *before.theme("ocean"));
}

TEST_F(RegistryBuilderHistoryTest, DependencyPublishedEarlierIsNotEnough) {
    publish("base", {"1.0.0"});
    // A dependency must be among the items of the same build; an earlier published version of it
    // does not count.
    EXPECT_EQ(thrown<RegistryError>([&] { builder(root, "1.1.0").build({item("top", {"base"})}, {}, {}); }),
              RegistryError::unknownItem("base"));
}

} // namespace
} // namespace corvel
