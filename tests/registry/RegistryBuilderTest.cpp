/*
 * Tests RegistryBuilder::build end to end in a temporary directory. Item sources and themes go in;
 * per-version manifests, copied files, theme documents, registry.json, an optional signature and a
 * report of built and unchanged items come out. Fixture helpers supply default sources, and
 * snapshot captures the tree under the root so tests can check that a build changed nothing. The
 * cases check what first and repeated builds write, that a published version cannot change without
 * overwrite, when the signature survives, at which point each kind of failure stops a build, and
 * that files present but unreadable are never taken for missing.
 */
#include "registry/RegistryBuilder.h"

#include "base/RegularFile.h"
#include "registry/BuilderFixture.h"
#include "registry/RegistryHash.h"
#include "registry/RegistrySignature.h"
#include "support/OtherUser.h"
#include "support/ThrownError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace corvel {
namespace {

using test::builder;
using test::item;
using test::readFile;
using test::readIndex;
using test::readManifest;
using test::snapshot;
using test::theme;
using test::writeFile;
namespace fs = std::filesystem;

class RegistryBuilderTest : public ::testing::Test {
  protected:
    test::TempDir temp;
    fs::path root = temp / "site" / "registry";
};

TEST_F(RegistryBuilderTest, FirstBuildPublishesManifestsFilesThemesAndIndex) {
    RegistryItemSource gamma =
        item("gamma", {}, {{"Sources/B.swift", "let b = 1\n"}, {"Sources/A.swift", "let a = 1\n"}});
    gamma.category = std::nullopt;
    gamma.frameworks = {"Z", "A"};
    const auto report = builder(root).build({gamma, item("alpha", {"gamma", "beta"}), item("beta")},
                                            {theme("ocean", "not json")}, {});

    // The report lists built items sorted by identifier, not in the order given.
    EXPECT_EQ(report, (RegistryBuildReport{{"alpha", "beta", "gamma"}, {}}));

    const ComponentManifest alpha = readManifest(root, "alpha", "1.0.0");
    // Dependencies given as gamma, beta are stored sorted, each at the version of this build.
    EXPECT_EQ(alpha.dependencies, (std::vector<ManifestDependency>{{"beta", "1.0.0"}, {"gamma", "1.0.0"}}));
    EXPECT_EQ(alpha.category, "buttons");
    EXPECT_EQ(alpha.description, "About alpha");
    EXPECT_EQ(alpha.license, "MIT");
    EXPECT_EQ(alpha.platforms, (std::vector<std::string>{"iOS", "macOS"}));
    EXPECT_EQ(alpha.changelog, (std::vector<ManifestChange>{{"1.0.0", "2026-01-15", {"Notes of alpha"}}}));

    const ComponentManifest manifest = readManifest(root, "gamma", "1.0.0");
    const std::vector<ManifestFile> files{{"Sources/A.swift", RegistryHash::sha256("let a = 1\n"), 10},
                                          {"Sources/B.swift", RegistryHash::sha256("let b = 1\n"), 10}};
    // Files come sorted by path whatever order the source gave, each with its SHA-256 and byte
    // count; "let a = 1\n" is 10 bytes.
    EXPECT_EQ(manifest.files, files);
    EXPECT_EQ(manifest.sha256, RegistryHash::contentDigest(files));
    // Frameworks keep the given order, unlike files and dependencies.
    EXPECT_EQ(manifest.frameworks, (std::vector<std::string>{"Z", "A"}));
    EXPECT_EQ(manifest.schemaVersion, 1);
    const std::string gammaBytes = readFile(root / "components/gamma/1.0.0/manifest.json");
    // An absent category is left out of the manifest JSON altogether.
    EXPECT_EQ(gammaBytes.find("\"category\""), std::string::npos);
    EXPECT_EQ(readFile(root / "components/gamma/1.0.0/files/Sources/B.swift"), "let b = 1\n");
    // Theme data is stored byte for byte, whether or not it is JSON.
    EXPECT_EQ(readFile(root / "themes/ocean/1.0.0/theme.json"), "not json");

    const RegistryIndex index = readIndex(root);
    EXPECT_EQ(index.name, "Example");
    EXPECT_EQ(index.homepage, "https://example.invalid");
    EXPECT_EQ(index.license, "MIT");
    ASSERT_EQ(index.items.size(), 3u);
    EXPECT_EQ(index.items[2], (RegistryIndexEntry{"gamma",
                                                  "Name of gamma",
                                                  "custom-velin",
                                                  std::nullopt,
                                                  "About gamma",
                                                  "1.0.0",
                                                  {{"1.0.0", "components/gamma/1.0.0/manifest.json",
                                                    RegistryHash::sha256(gammaBytes)}}}));
    EXPECT_EQ(index.items[0].id, "alpha");
    EXPECT_EQ(index.items[0].category, "buttons");
    EXPECT_EQ(index.themes, (std::vector<RegistryIndexEntry>{{"ocean",
                                                              "Theme ocean",
                                                              "theme",
                                                              std::nullopt,
                                                              "Summary of ocean",
                                                              "1.0.0",
                                                              {{"1.0.0", "themes/ocean/1.0.0/theme.json",
                                                                RegistryHash::sha256("not json")}}}}));
    // The stored index is exactly the canonical encoding of what it decodes to.
    EXPECT_EQ(readFile(root / "registry.json"), RegistryJSON::encode(index));
    EXPECT_FALSE(fs::exists(root / "registry.json.sig"));
}

TEST_F(RegistryBuilderTest, SameBuildAgainReportsUnchangedAndKeepsTheSignature) {
    const std::string key = RegistrySignature::generatePrivateKey();
    const std::vector<RegistryItemSource> items{item("alpha"), item("beta", {"alpha"})};
    builder(root).build(items, {theme("ocean")}, key);
    const auto before = snapshot(root);
    const std::string signature = readFile(root / "registry.json.sig");
    EXPECT_EQ(signature.back(), '\n');
    EXPECT_NO_THROW(RegistrySignature::verify(readFile(root / "registry.json"), signature,
                                              RegistrySignature::publicKey(key)));

    // Unchanged items are reported as such and themes not at all; no key is given, yet the
    // signature stays because the index bytes did not change.
    EXPECT_EQ(builder(root).build(items, {theme("ocean")}, {}), (RegistryBuildReport{{}, {"alpha", "beta"}}));
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(RegistryBuilderTest, PublishedVersionWithOtherContentIsImmutable) {
    const fs::path storedFile = root / "components/beta/1.0.0/files/Sources/beta/View.swift";
    struct Case {
        std::string name;
        std::function<void(RegistryItemSource&)> change;
    };
    // Two cases change the source and two change the stored copy; either way the published content
    // no longer matches.
    const std::vector<Case> cases{
        {"one byte of a file", [](RegistryItemSource& beta) { beta.files[0].data.back() = '!'; }},
        {"the description only", [](RegistryItemSource& beta) { beta.description = "Other"; }},
        {"a stored file gone", [&](RegistryItemSource&) { fs::remove(storedFile); }},
        {"a stored file grown",
         [&](RegistryItemSource& beta) { writeFile(storedFile, beta.files[0].data + "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        builder(root).build({item("alpha"), item("beta")}, {}, {});
        // Kept to show that the failed build left registry.json alone.
        const std::string index = readFile(root / "registry.json");

        RegistryItemSource beta = item("beta");
        c.change(beta);
        EXPECT_EQ(thrown<RegistryError>([&] {
                      // aaa is listed last but is built before beta fails, so items are handled in
                      // identifier order.
                      builder(root).build({beta, item("alpha"), item("aaa")}, {}, {});
                  }),
                  RegistryError::immutableVersion("beta", "1.0.0"));
        // Items before it were handled and stay; the index was not touched.
        EXPECT_TRUE(fs::exists(root / "components/aaa/1.0.0/manifest.json"));
        EXPECT_EQ(readFile(root / "registry.json"), index);
    }
}

TEST_F(RegistryBuilderTest, AllowOverwriteReplacesTheWholeVersionDirectory) {
    builder(root).build({item("beta", {}, {{"A.swift", "a\n"}, {"B.swift", "b\n"}})}, {}, {});
    writeFile(root / "components/beta/1.0.0/files/Stray.swift", "stray\n");

    // The third argument allows overwriting the published version.
    const auto report = builder(root, "1.0.0", true).build({item("beta", {}, {{"A.swift", "a2\n"}})}, {}, {});

    EXPECT_EQ(report, (RegistryBuildReport{{"beta"}, {}}));
    EXPECT_EQ(readFile(root / "components/beta/1.0.0/files/A.swift"), "a2\n");
    EXPECT_FALSE(fs::exists(root / "components/beta/1.0.0/files/B.swift"));
    // Overwrite clears the whole version directory, so files dropped from the source and files
    // added by hand both vanish.
    EXPECT_FALSE(fs::exists(root / "components/beta/1.0.0/files/Stray.swift"));
    EXPECT_EQ(readIndex(root).items[0].versions[0].sha256,
              RegistryHash::sha256(readFile(root / "components/beta/1.0.0/manifest.json")));
}

TEST_F(RegistryBuilderTest, VersionDirectoryWithoutManifestCountsAsUnpublished) {
    builder(root).build({item("beta")}, {}, {});
    fs::remove(root / "components/beta/1.0.0/manifest.json");
    writeFile(root / "components/beta/1.0.0/files/Sources/beta/View.swift", "half-written");

    // Without its manifest the version counts as unpublished: it is built again and the
    // half-written file is replaced.
    EXPECT_EQ(builder(root).build({item("beta")}, {}, {}), (RegistryBuildReport{{"beta"}, {}}));
    EXPECT_EQ(readFile(root / "components/beta/1.0.0/files/Sources/beta/View.swift"),
              item("beta").files[0].data);
}

TEST_F(RegistryBuilderTest, ThemesAreRewrittenWhenIdenticalAndImmutableOtherwise) {
    builder(root).build({}, {theme("ocean", "blue")}, {});
    // Identical theme data is rewritten without error, and themes do not appear in the report.
    EXPECT_EQ(builder(root).build({}, {theme("ocean", "blue")}, {}), RegistryBuildReport{});

    EXPECT_EQ(thrown<RegistryError>([&] { builder(root).build({}, {theme("ocean", "green")}, {}); }),
              RegistryError::immutableVersion("ocean", "1.0.0"));
    EXPECT_EQ(readFile(root / "themes/ocean/1.0.0/theme.json"), "blue");

    builder(root, "1.0.0", true).build({}, {theme("ocean", "green")}, {});
    EXPECT_EQ(readFile(root / "themes/ocean/1.0.0/theme.json"), "green");
    EXPECT_EQ(readIndex(root).themes[0].versions[0].sha256, RegistryHash::sha256("green"));

    EXPECT_EQ(thrown<RegistryError>([&] { builder(root).build({}, {theme("Ocean")}, {}); }),
              RegistryError::invalidIdentifier("Ocean"));
}

TEST_F(RegistryBuilderTest, ThemeGivenTwiceMeetsItsOwnFileOrTheIndexCheck) {
    EXPECT_EQ(thrown<RegistryError>([&] {
                  // The second ocean meets the file the first just wrote, with other data, so it
                  // is refused as immutable.
                  builder(root).build({}, {theme("ocean", "a"), theme("ocean", "b")}, {});
              }),
              RegistryError::immutableVersion("ocean", "1.0.0"));
    fs::remove_all(root);
    EXPECT_EQ(thrown<RegistryError>([&] {
                  // With the same data the second passes as an identical rewrite; only the index
                  // check catches the duplicate, and it stops before registry.json is written.
                  builder(root).build({}, {theme("ocean", "a"), theme("ocean", "a")}, {});
              }),
              RegistryError::malformed("The registry index", "theme \"ocean\" is listed twice."));
    EXPECT_FALSE(fs::exists(root / "registry.json"));
}

TEST_F(RegistryBuilderTest, SignatureIsKeptOnlyOverTheSameIndexBytes) {
    const std::string key = RegistrySignature::generatePrivateKey();
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::vector<RegistryItemSource> items;
        bool kept;
    };
    // An empty or non-UTF-8 signature file is dropped even when the index is unchanged.
    const std::vector<Case> cases{
        {"same index", [] {}, {item("alpha")}, true},
        {"index changed", [] {}, {item("alpha"), item("beta")}, false},
        {"empty signature file", [&] { writeFile(root / "registry.json.sig", ""); }, {item("alpha")}, false},
        {"signature file not UTF-8",
         [&] { writeFile(root / "registry.json.sig", "\xff\xfe\n"); },
         {item("alpha")},
         false},
        // Same content, other bytes: the signature covered bytes that are no longer published.
        {"stored index not canonical",
         [&] { writeFile(root / "registry.json", readFile(root / "registry.json") + "\n"); },
         {item("alpha")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        // Every case begins with a signed build; the second build has no key, so a dropped
        // signature is not replaced.
        builder(root).build({item("alpha")}, {}, key);
        c.prepare();
        builder(root).build(c.items, {}, {});
        EXPECT_EQ(fs::exists(root / "registry.json.sig"), c.kept);
        if (c.kept) {
            EXPECT_NO_THROW(RegistrySignature::verify(readFile(root / "registry.json"),
                                                      readFile(root / "registry.json.sig"),
                                                      RegistrySignature::publicKey(key)));
        }
    }
}

TEST_F(RegistryBuilderTest, KeyThatCannotSignFailsAfterTheIndexIsWritten) {
    EXPECT_EQ(
        thrown<RegistryError>([&] { builder(root).build({item("alpha")}, {}, std::string("not a key")); }),
        RegistryError::invalidKey("the private key could not sign."));
    EXPECT_TRUE(fs::exists(root / "registry.json"));
    EXPECT_FALSE(fs::exists(root / "registry.json.sig"));
}

TEST_F(RegistryBuilderTest, ItemListProblemsStopTheBuildBeforeAnyWrite) {
    struct Case {
        std::string version;
        std::vector<RegistryItemSource> items;
        RegistryError expected;
    };
    const std::vector<Case> cases{
        {"1.0", {item("alpha"), item("alpha")}, RegistryError::invalidVersion("1.0")},
        {"1.0.0",
         {item("alpha"), item("beta"), item("alpha")},
         RegistryError::malformed("The item list", "an identifier is used twice.")},
        {"1.0.0",
         {item("alpha", {}, {{"Sources/Shared.swift", "a"}}),
          item("beta", {}, {{"sources/shared.SWIFT", "b"}})},
         RegistryError::pathCollision("alpha: sources/shared.SWIFT", "beta: sources/shared.SWIFT")},
        {"1.0.0", {item("alpha", {"ghost"})}, RegistryError::unknownItem("ghost")},
        {"1.0.0",
         {item("top", {"alpha"}), item("alpha", {"beta"}), item("beta", {"alpha"})},
         RegistryError::dependencyCycle({"alpha", "beta", "alpha"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.description());
        EXPECT_EQ(
            thrown<RegistryError>([&] { builder(root, c.version).build(c.items, {theme("ocean")}, {}); }),
            c.expected);
        // None of these checks leaves anything on disk; the root is not even created.
        EXPECT_FALSE(fs::exists(root));
    }
}

TEST_F(RegistryBuilderTest, UnreadableExistingDocumentsFailBeforeTheyAreReplaced) {
    builder(root).build({item("alpha"), item("beta")}, {}, {});
    const auto published = snapshot(root);
    const std::vector<RegistryItemSource> next{item("alpha"), item("beta"), item("aaa")};

    // Something that is there but cannot be read, in place of `file`, for one build.
    const auto withUnreadable = [&](const fs::path& file, bool fifo, const std::function<void()>& check) {
        // The real file waits under temp and comes back after check, so the next case meets the
        // published tree.
        fs::rename(file, temp / "saved");
        if (fifo)
            test::makeFifo(file);
        else
            fs::create_directory(file);
        check();
        fs::remove(file);
        fs::rename(temp / "saved", file);
    };
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "directory");
        // registry.json: taken for missing, it would lose every entry. Nothing is written.
        withUnreadable(root / "registry.json", fifo, [&] {
            // The failure comes before aaa or any theme is written.
            EXPECT_THROW(builder(root).build(next, {theme("ocean")}, {}), fs::filesystem_error);
            EXPECT_FALSE(fs::exists(root / "components/aaa"));
            EXPECT_FALSE(fs::exists(root / "themes"));
        });
        // A version's manifest.json: taken for missing, the version would stay as
        // it is while the index recorded the checksum of a manifest not on disk.
        withUnreadable(root / "components/beta/1.0.0/manifest.json", fifo, [&] {
            EXPECT_THROW(builder(root).build({item("beta")}, {}, {}), fs::filesystem_error);
        });
        // With the files restored, the tree is exactly as published.
        EXPECT_EQ(snapshot(root), published);
    }

    // registry.json that is not an index, or too large to be one.
    const std::string index = readFile(root / "registry.json");
    writeFile(root / "registry.json", "{\"items\": [");
    EXPECT_EQ(thrown<RegistryError>([&] { builder(root).build(next, {}, {}); }),
              RegistryError::malformed("The existing index", "it is not valid JSON."));
    writeFile(root / "registry.json", std::string(RegistryJSON::maximumDocumentBytes + 10, ' '));
    EXPECT_EQ(thrown<RegistryError>([&] { builder(root).build(next, {}, {}); }),
              RegistryError::tooLarge("The existing index", RegistryJSON::maximumDocumentBytes + 10,
                                      RegistryJSON::maximumDocumentBytes));
    EXPECT_FALSE(fs::exists(root / "components/aaa"));
    writeFile(root / "registry.json", index);

    // registry.json that its reader may not read.
    fs::permissions(root / "registry.json", fs::perms::none);
    const std::optional<int> failure =
        test::OtherUser::filesystemFailure(temp.path(), [&] { builder(root).build(next, {}, {}); });
    if (!failure)
        GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(*failure, EACCES);
    EXPECT_FALSE(fs::exists(root / "components/aaa"));
}

TEST_F(RegistryBuilderTest, PublishedFilesThatCannotBeReadAreNeverTakenForMissing) {
    // Each published file in turn replaced by a FIFO, which is there but
    // cannot be read, for a build that reads it. Taken for missing, the
    // theme would be replaced although its version is immutable, the
    // signature removed, the version refused as changed, and the history of
    // the item dropped from its next version.
    const std::string key = RegistrySignature::generatePrivateKey();
    const struct {
        const char* name;
        std::string file;
        std::string version;
        // Only the theme case passes other theme data; the rest use the default.
        std::string themeData = "{\"id\":\"t\"}";
    } cases[] = {
        {"a published theme", "themes/ocean/1.0.0/theme.json", "1.0.0", "{\"id\":\"other\"}"},
        {"the signature", "registry.json.sig", "1.0.0"},
        {"a file of the published version", "components/alpha/1.0.0/files/Sources/alpha/View.swift", "1.0.0"},
        {"the manifest whose history the next version carries", "components/alpha/1.0.0/manifest.json",
         "1.1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        builder(root).build({item("alpha")}, {theme("ocean")}, key);
        ASSERT_TRUE(fs::is_regular_file(root / c.file));
        fs::remove(root / c.file);
        test::makeFifo(root / c.file);
        const auto before = snapshot(root);

        try {
            builder(root, c.version).build({item("alpha")}, {theme("ocean", c.themeData)}, {});
            ADD_FAILURE() << "built";
        } catch (const fs::filesystem_error& error) {
            // The failure must be the filesystem error for the FIFO path, with RegularFile's code;
            // a RegistryError counts as a test failure.
            EXPECT_EQ(error.code(), RegularFile::notRegularFile());
            EXPECT_EQ(error.path1(), root / c.file);
        } catch (const RegistryError& error) {
            ADD_FAILURE() << error.description();
        }
        EXPECT_TRUE(fs::is_fifo(root / c.file));
        // The FIFO stays in place and nothing else was touched.
        EXPECT_EQ(snapshot(root), before);
    }
}

TEST_F(RegistryBuilderTest, ManifestRulesApplyBeforeAnItemIsWritten) {
    RegistryBuilder gpl = builder(root);
    gpl.license = "GPL";
    EXPECT_EQ(thrown<RegistryError>([&] {
                  // alpha is listed after beta yet is the item refused, and the root is never
                  // created, so manifests are checked in identifier order before any item is
                  // written.
                  gpl.build({item("beta"), item("alpha")}, {}, {});
              }),
              RegistryError::invalidManifest("alpha", "unexpected licence \"GPL\"."));
    EXPECT_FALSE(fs::exists(root));

    EXPECT_EQ(thrown<RegistryError>([&] {
                  // Two files with one path inside a single item also collide.
                  builder(root).build({item("alpha", {}, {{"a.swift", "1"}, {"a.swift", "2"}})}, {}, {});
              }),
              RegistryError::pathCollision("a.swift", "a.swift"));

    // The licence rule concerns item manifests only: a build of just a theme succeeds, and the
    // index takes the new licence.
    gpl.build({}, {theme("ocean")}, {});
    EXPECT_EQ(readIndex(root).license, "GPL");
}

TEST_F(RegistryBuilderTest, EmptyBuildKeepsEveryEntryUnderTheNewRegistryNames) {
    builder(root).build({item("alpha")}, {theme("ocean")}, {});
    const RegistryIndex before = readIndex(root);

    RegistryBuilder renamed = builder(root, "2.0.0");
    renamed.name = "Renamed";
    renamed.homepage = "https://renamed.invalid";
    // With no items or themes the report is empty, but the index is still rewritten under the new
    // name and homepage, keeping every entry.
    EXPECT_EQ(renamed.build({}, {}, {}), RegistryBuildReport{});

    const RegistryIndex after = readIndex(root);
    EXPECT_EQ(after.name, "Renamed");
    EXPECT_EQ(after.homepage, "https://renamed.invalid");
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.themes, before.themes);
}

} // namespace
} // namespace corvel
