/*
 * Tests RegistryClient, which reads the index, manifests and files through a source and checks
 * each: the index against its signature when a public key is given, each manifest against the
 * index and the requested id and version, each file against its checksum and size. ClientTest
 * builds a registry holding two versions of velin-button in a local directory. CachedIndexTest
 * puts a scripted upstream behind CachingRegistrySource to show which index and signature pairs
 * are served, kept or refused; CachedClientTest puts the cache in front of a local HTTPS server to
 * show how bad cached or registry copies are dropped and fetched again. Offline clients read only
 * the cache.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedSource.h"
#include "cli/Cancellation.h"
#include "client/CachingRegistrySource.h"
#include "client/HTTPRegistrySource.h"
#include "client/LocalDirectorySource.h"
#include "client/RegistryClient.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistrySignature.h"
#include "support/HttpsTestServer.h"
#include "support/TestRegistry.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::TestRegistry;
using test::writeFile;

// Two files per version, one in a subdirectory; files[1] below is the VelinButton.swift record, as
// the expected hashes show.
const std::map<std::string, std::string> kFiles{{"VelinButton.swift", "struct VelinButton {}\n"},
                                                {"Styles/Style.swift", "struct Style {}\n"}};
// The copy listed by the latest manifest, 1.1.0.
const std::string kFilePath = "components/velin-button/1.1.0/files/VelinButton.swift";

// A registry with velin-button 1.0.0 and 1.1.0 in a directory of its own.
class ClientTest : public ::testing::Test {
  protected:
    ClientTest() : registry_(registryDir_.path()) {
        registry_.add(TestRegistry::manifestOf("velin-button", "1.0.0", kFiles), kFiles);
        registry_.add(TestRegistry::manifestOf("velin-button", "1.1.0", kFiles), kFiles);
    }

    // A fresh client over the registry directory; a key switches on the signature check.
    RegistryClient local(std::optional<std::string> key = std::nullopt) const {
        return RegistryClient(std::make_shared<LocalDirectorySource>(registryDir_.path()), std::move(key));
    }

    TempDir registryDir_;
    TestRegistry registry_;
    const std::string privateKey_ = RegistrySignature::generatePrivateKey();
    // Declared after privateKey_, so the key it derives from is already set.
    const std::string publicKey_ = RegistrySignature::publicKey(privateKey_);
};

TEST_F(ClientTest, ReadsTheIndexAManifestAndItsFiles) {
    // Publishing with the key writes registry.json.sig beside the index.
    registry_.publish(privateKey_);
    // Once without a key and once with the matching key; both must read the same data.
    for (const auto& key : {std::optional<std::string>(), std::optional<std::string>(publicKey_)}) {
        const RegistryClient client = local(key);
        EXPECT_EQ(client.isAuthenticated(), key.has_value());
        EXPECT_EQ(client.identity(), "file://" + fs::canonical(registryDir_.path()).string());
        const RegistryIndex index = client.index();
        EXPECT_EQ(index, registry_.index());

        // No version means the latest, 1.1.0.
        const ComponentManifest latest = client.manifest("velin-button", std::nullopt, index);
        EXPECT_EQ(latest, TestRegistry::manifestOf("velin-button", "1.1.0", kFiles));
        EXPECT_EQ(client.manifest("velin-button", "1.0.0", index).version, "1.0.0");
        for (const auto& file : latest.files)
            EXPECT_EQ(client.file(file, latest), kFiles.at(file.path));
    }
}

TEST_F(ClientTest, WithoutAKeyTheSignatureIsNeverRequested) {
    registry_.publish();
    // A 5000-byte signature would fail if it were fetched; without a key it is not fetched.
    writeFile(registryDir_ / "registry.json.sig", std::string(5000, '!'));
    TempDir cacheRoot;
    test::HttpsTestServer server(registryDir_.path());
    CancellationToken token;
    const RegistryClient client(
        std::make_shared<CachingRegistrySource>(
            std::make_shared<HTTPRegistrySource>(server.baseURL(), 5.0, token, server.caFile()),
            cacheRoot.path(), false),
        std::nullopt);
    EXPECT_EQ(client.index(), registry_.index());
    EXPECT_EQ(server.requestsFor("/registry.json").size(), 1u);
    EXPECT_TRUE(server.requestsFor("/registry.json.sig").empty());
}

TEST_F(ClientTest, TheSignatureIsCheckedOverTheExactIndexBytes) {
    // publish returns the index bytes it wrote; the signature is read back so each case can
    // restore the good pair.
    const std::string indexBytes = registry_.publish(privateKey_);
    const std::string signature = readFile(registryDir_ / "registry.json.sig");
    struct Case {
        std::string name;
        std::function<void()> change;
        std::optional<std::string> key;
        std::string code;
        ExitCode exitCode;
    };
    const std::vector<Case> cases{
        {"missing signature", [&] { fs::remove(registryDir_ / "registry.json.sig"); }, publicKey_,
         "signature_missing", ExitCode::integrity},
        {"signature over the limit",
         [&] { writeFile(registryDir_ / "registry.json.sig", std::string(1025, 'A')); }, publicKey_,
         "too_large", ExitCode::invalidData},
        {"index changed after signing",
         [&] {
             std::string changed = indexBytes;
             // Turns the T of "Test registry" into t: one byte differs, so the signature no longer
             // matches.
             changed[changed.find("Test registry")] = 't';
             writeFile(registryDir_ / "registry.json", changed);
         },
         publicKey_, "signature_invalid", ExitCode::integrity},
        {"signature of another key",
         [&] {
             writeFile(registryDir_ / "registry.json.sig",
                       RegistrySignature::sign(indexBytes, RegistrySignature::generatePrivateKey()));
         },
         publicKey_, "signature_invalid", ExitCode::integrity},
        {"an empty key is a key", [] {}, "", "invalid_key", ExitCode::invalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good pair and first proves that it verifies.
        writeFile(registryDir_ / "registry.json", indexBytes);
        writeFile(registryDir_ / "registry.json.sig", signature);
        ASSERT_NO_THROW(local(publicKey_).index());
        c.change();
        const auto error = reportedError([&] { local(c.key).index(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->exitCode, c.exitCode);
    }
    // A signature of exactly the limit is read (and refused as a signature).
    writeFile(registryDir_ / "registry.json", indexBytes);
    // Exactly 1024 bytes pass the size limit and then fail as a signature.
    writeFile(registryDir_ / "registry.json.sig", std::string(1024, 'A'));
    EXPECT_EQ(thrown<RegistryError>([&] { local(publicKey_).index(); }), RegistryError::signatureInvalid());
}

TEST_F(ClientTest, AMissingSignatureOverHttpsIsSignatureMissingButOfflineItIsACacheMiss) {
    registry_.publish();
    TempDir cacheRoot;
    test::HttpsTestServer server(registryDir_.path());
    CancellationToken token;
    auto upstream = std::make_shared<HTTPRegistrySource>(server.baseURL(), 5.0, token, server.caFile());
    const RegistryClient online(std::make_shared<CachingRegistrySource>(upstream, cacheRoot.path(), false),
                                publicKey_);
    // Over HTTPS the absent signature is signatureMissing, after one request for it.
    EXPECT_EQ(thrown<CLIError>([&] { online.index(); }), CLIError(RegistryError::signatureMissing()));
    EXPECT_EQ(server.requestsFor("/registry.json.sig").size(), 1u);

    // Offline, with the index cached by a run without a key, the signature is what is missing.
    RegistryClient(std::make_shared<CachingRegistrySource>(upstream, cacheRoot.path(), false), std::nullopt)
        .index();
    const RegistryClient offline(std::make_shared<CachingRegistrySource>(upstream, cacheRoot.path(), true),
                                 publicKey_);
    const auto miss = thrown<CLIError>([&] { offline.index(); });
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->code, "offline_cache_miss");
    EXPECT_EQ(miss->message, "\"registry.json.sig\" is not in the local cache.");
}

TEST_F(ClientTest, ManifestLookUpFailuresFetchNothing) {
    registry_.publish();
    const RegistryIndex index = local().index();
    auto source = std::make_shared<test::ScriptedSource>();
    const RegistryClient client(source, std::nullopt);
    // Upper case makes the identifier invalid.
    EXPECT_EQ(thrown<RegistryError>([&] { client.manifest("Velin-Button", std::nullopt, index); }),
              RegistryError::invalidIdentifier("Velin-Button"));
    EXPECT_EQ(thrown<RegistryError>([&] { client.manifest("velin-card", std::nullopt, index); }),
              RegistryError::unknownItem("velin-card"));
    // "1.0" does not match "1.0.0".
    EXPECT_EQ(thrown<RegistryError>([&] { client.manifest("velin-button", "1.0", index); }),
              RegistryError::unknownVersion("velin-button", "1.0"));
    // invalidIdentifier maps to the usage exit code.
    EXPECT_EQ(
        CLIError::wrap(std::make_exception_ptr(RegistryError::invalidIdentifier("Velin-Button"))).exitCode,
        ExitCode::usage);
    // None of the failing look-ups reached the source.
    EXPECT_TRUE(source->fetched.empty());
}

TEST_F(ClientTest, AManifestMustNameTheRequestedIdAndVersion) {
    // Listed as 1.2.0, but the manifest at that place describes 1.0.0.
    registry_.add(TestRegistry::manifestOf("velin-button", "1.0.0", kFiles), kFiles, "1.2.0");
    registry_.publish();
    const RegistryClient client = local();
    const RegistryIndex index = client.index();
    const auto error = thrown<RegistryError>([&] { client.manifest("velin-button", "1.2.0", index); });
    EXPECT_EQ(error, RegistryError::invalidManifest(
                         "velin-button", "it describes velin-button 1.0.0 instead of velin-button 1.2.0."));
    // The description prefixes the id and follows with the reason as given.
    EXPECT_EQ(error->description(), "Manifest \"velin-button\" is invalid: it describes velin-button 1.0.0 "
                                    "instead of velin-button 1.2.0.");
}

TEST_F(ClientTest, AVersionMatchesItsManifestAsTextNotAsBytes) {
    // U+212A KELVIN SIGN is canonically the letter K: the same text as the
    // index and the manifest spell it, so the record is found and the manifest
    // names the requested version.
    registry_.add(TestRegistry::manifestOf("velin-button", "1.3.0-K", kFiles), kFiles);
    registry_.publish();
    const RegistryClient client = local();
    EXPECT_EQ(client.manifest("velin-button", "1.3.0-\u212A", client.index()).version, "1.3.0-K");
}

TEST_F(ClientTest, AWrongFileFromALocalDirectoryFailsAfterOneFetchAndStays) {
    registry_.publish();
    const RegistryIndex index = local().index();
    const ComponentManifest manifest = local().manifest("velin-button", std::nullopt, index);
    // Changes only the registry's copy of the 1.1.0 file.
    writeFile(registryDir_ / kFilePath, "tampered");
    const auto error = thrown<RegistryError>([&] { local().file(manifest.files[1], manifest); });
    const std::string expected = RegistryHash::sha256(kFiles.at("VelinButton.swift"));
    const std::string actual = RegistryHash::sha256("tampered");
    EXPECT_EQ(error, RegistryError::hashMismatch(kFilePath, expected, actual));
    // Both hashes are clipped to 12 characters and an ellipsis in the text.
    EXPECT_EQ(error->description(), "Checksum mismatch for \"" + kFilePath + "\": expected " +
                                        expected.substr(0, 12) + "\u2026, got " + actual.substr(0, 12) +
                                        "\u2026.");
    // A file in a local registry is not removed after a mismatch.
    EXPECT_EQ(readFile(registryDir_ / kFilePath), "tampered");

    // A changed manifest is caught by the checksum in the index.
    writeFile(registryDir_ / "components/velin-button/1.1.0/manifest.json",
              RegistryJSON::encode(manifest) + " ");
    EXPECT_EQ(thrown<RegistryError>([&] { local().manifest("velin-button", std::nullopt, index); })->kind(),
              RegistryError::Kind::hashMismatch);
}

TEST_F(ClientTest, TheSizeIsCheckedWhenTheChecksumMatches) {
    registry_.publish();
    const RegistryIndex index = local().index();
    ComponentManifest manifest = local().manifest("velin-button", std::nullopt, index);
    ManifestFile record = manifest.files[1];
    // The checksum still matches the content, so only the size, one byte short of the record,
    // fails.
    record.bytes += 1;
    EXPECT_EQ(thrown<RegistryError>([&] { local().file(record, manifest); }),
              RegistryError::sizeMismatch(record.path, record.bytes, record.bytes - 1));
}

// The index and its signature through the cache, from a registry that
// answers as the test says: two releases, each signed.
class CachedIndexTest : public ClientTest {
  protected:
    CachedIndexTest() : upstream_(std::make_shared<test::ScriptedSource>()) {
        // Two releases: the first signed index, then 1.2.0 added and signed again, giving two
        // complete pairs.
        first_ = registry_.publish(privateKey_);
        firstSignature_ = readFile(registryDir_ / "registry.json.sig");
        firstIndex_ = registry_.index();
        registry_.add(TestRegistry::manifestOf("velin-button", "1.2.0", kFiles), kFiles);
        second_ = registry_.publish(privateKey_);
        secondSignature_ = readFile(registryDir_ / "registry.json.sig");
    }

    RegistryClient client(bool offline, std::optional<std::string> key) const {
        return RegistryClient(std::make_shared<CachingRegistrySource>(upstream_, cacheRoot_.path(), offline),
                              std::move(key));
    }
    // The registry answers these, or is unreachable for what is not given.
    void answer(const std::optional<std::string>& index, const std::optional<std::string>& signature) const {
        // Clears earlier answers; each path given no bytes throws the unreachable error instead.
        upstream_->files.clear();
        upstream_->failures.clear();
        for (const auto& [path, bytes] :
             {std::pair{"registry.json", index}, {"registry.json.sig", signature}}) {
            if (bytes)
                upstream_->files[path] = *bytes;
            else
                upstream_->failures[path] = [] { throw unreachable(); };
        }
    }
    static CLIError unreachable() {
        return CLIError("network", "Network error: the registry is unreachable (7).",
                        "Check the connection, or use --offline to work from the cache.", std::nullopt,
                        ExitCode::network);
    }
    fs::path cached(const std::string& path) const {
        // The cache directory is taken from a throwaway source over the same root.
        return CachingRegistrySource(upstream_, cacheRoot_.path(), false).directory() / path;
    }
    std::pair<std::string, std::string> cachedPair() const {
        return {readFile(cached("registry.json")), readFile(cached("registry.json.sig"))};
    }

    std::shared_ptr<test::ScriptedSource> upstream_;
    TempDir cacheRoot_;
    std::string first_, firstSignature_, second_, secondSignature_;
    RegistryIndex firstIndex_;
};

TEST_F(CachedIndexTest, AHalfPublishedReleaseIsRefusedAndTheGoodPairStillServes) {
    answer(first_, firstSignature_);
    // The good pair is served and cached.
    EXPECT_EQ(client(false, publicKey_).index(), firstIndex_);
    EXPECT_EQ(cachedPair(), std::make_pair(first_, firstSignature_));

    // The new index is up, its signature not yet.
    answer(second_, firstSignature_);
    // The second index with the first signature is refused and leaves the cached pair untouched.
    EXPECT_EQ(thrown<RegistryError>([&] { client(false, publicKey_).index(); }),
              RegistryError::signatureInvalid());
    EXPECT_EQ(cachedPair(), std::make_pair(first_, firstSignature_));

    // Offline, and online with the registry unreachable, the good pair serves.
    EXPECT_EQ(client(true, publicKey_).index(), firstIndex_);
    answer(std::nullopt, std::nullopt);
    // Online but unreachable, the client falls back to the cached pair.
    EXPECT_EQ(client(false, publicKey_).index(), firstIndex_);

    // Once the release is whole, it replaces the pair.
    answer(second_, secondSignature_);
    EXPECT_EQ(client(false, publicKey_).index(), registry_.index());
    EXPECT_EQ(cachedPair(), std::make_pair(second_, secondSignature_));
}

TEST_F(CachedIndexTest, WithoutAKeyAPageThatIsNoIndexLeavesTheCachedIndex) {
    answer(first_, std::nullopt);
    // A keyless run fills the cache with the first index.
    EXPECT_EQ(client(false, std::nullopt).index(), firstIndex_);

    // A captive portal answers instead of the registry.
    answer("<html><body>Sign in to continue</body></html>", std::nullopt);
    // The HTML fails to parse as malformed and is not written over the cached index.
    const auto error = reportedError([&] { client(false, std::nullopt).index(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "malformed");
    EXPECT_EQ(readFile(cached("registry.json")), first_);
    // Offline the earlier index is still served.
    EXPECT_EQ(client(true, std::nullopt).index(), firstIndex_);
}

TEST_F(CachedIndexTest, ACachedPairThatIsRefusedIsNoCachedCopy) {
    // The expected offline miss, with its own hint and network exit code.
    const CLIError miss("offline_cache_miss", "\"registry.json\" is not in the local cache.",
                        "Run the command once without --offline.", std::nullopt, ExitCode::network);
    struct Case {
        std::string name;
        std::pair<std::string, std::string> cache;
        bool offline;
        std::optional<std::string> index, signature; // the registry's answers; none: unreachable
        std::optional<std::string> key;
        CLIError expected;
    };
    const std::string other = RegistrySignature::publicKey(RegistrySignature::generatePrivateKey());
    // A mixed cached pair, or one under another key, counts as absent: offline a cache miss,
    // online with no answer the unreachable error.
    const std::vector<Case> cases{
        {"mixed pair, offline", {second_, firstSignature_}, true, {}, {}, publicKey_, miss},
        {"mixed pair, unreachable", {second_, firstSignature_}, false, {}, {}, publicKey_, unreachable()},
        {"new index, the signature unreachable",
         {first_, firstSignature_},
         false,
         second_,
         {},
         publicKey_,
         unreachable()},
        {"a good pair and another key, offline", {first_, firstSignature_}, true, {}, {}, other, miss},
        {"not an index, offline without a key", {"<html></html>", firstSignature_}, true, {}, {}, {}, miss},
        // Answers of the registry keep their own errors.
        {"mixed answers",
         {first_, firstSignature_},
         false,
         second_,
         firstSignature_,
         publicKey_,
         CLIError(RegistryError::signatureInvalid())},
        {"a key that is no key, offline",
         {first_, firstSignature_},
         true,
         {},
         {},
         "",
         CLIError(RegistryError::invalidKey("the public key is not a base64 Ed25519 key."))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds the cache files directly, without going through a client.
        writeFile(cached("registry.json"), c.cache.first);
        writeFile(cached("registry.json.sig"), c.cache.second);
        answer(c.index, c.signature);
        const auto error = reportedError([&] { client(c.offline, c.key).index(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.expected.code);
        EXPECT_EQ(error->message, c.expected.message);
        EXPECT_EQ(error->hint, c.expected.hint);
        EXPECT_EQ(error->exitCode, c.expected.exitCode);
        EXPECT_EQ(cachedPair(), c.cache) << "a refused pair is left as it is";
    }
}

// Through the cache: a bad cached copy is dropped and fetched once more online;
// offline it is dropped and reported at once.
class CachedClientTest : public ClientTest {
  protected:
    CachedClientTest() : server_(registryDir_.path()) {
        registry_.publish();
        // The registry is published before the server serves it; cacheRoot_ and token_ are built
        // before this body, so upstream_ can use the token.
        upstream_ = std::make_shared<HTTPRegistrySource>(server_.baseURL(), 5.0, token_, server_.caFile());
    }
    RegistryClient client(bool offline) const {
        return RegistryClient(std::make_shared<CachingRegistrySource>(upstream_, cacheRoot_.path(), offline),
                              std::nullopt);
    }
    fs::path cached(const std::string& path) const {
        return CachingRegistrySource(upstream_, cacheRoot_.path(), false).directory() / path;
    }
    // Fetches the index and the latest manifest online, which caches both but no file.
    ComponentManifest manifest() const {
        return client(false).manifest("velin-button", std::nullopt, client(false).index());
    }

    test::HttpsTestServer server_;
    TempDir cacheRoot_;
    CancellationToken token_;
    std::shared_ptr<HTTPRegistrySource> upstream_;
};

TEST_F(CachedClientTest, OnlineABadCachedCopyIsReplacedFromTheRegistry) {
    const ComponentManifest m = manifest();
    // Overwrites the cached copy with bytes that fail the checksum.
    writeFile(cached(kFilePath), "stale");
    EXPECT_EQ(client(false).file(m.files[1], m), kFiles.at("VelinButton.swift"));
    EXPECT_EQ(readFile(cached(kFilePath)), kFiles.at("VelinButton.swift"));
    // The replacement took a single request.
    EXPECT_EQ(server_.requestsFor("/" + kFilePath).size(), 1u);
}

TEST_F(CachedClientTest, OnlineABadRegistryCopyIsFetchedOnceMoreThenDropped) {
    const ComponentManifest m = manifest();
    writeFile(registryDir_ / kFilePath, "tampered in the registry");
    writeFile(cached(kFilePath), "stale");
    // The fetch again gets bad bytes, so the error names the registry's content rather than the
    // cached one.
    EXPECT_EQ(thrown<RegistryError>([&] { client(false).file(m.files[1], m); }),
              RegistryError::hashMismatch(kFilePath, m.files[1].sha256,
                                          RegistryHash::sha256("tampered in the registry")));
    EXPECT_EQ(server_.requestsFor("/" + kFilePath).size(), 1u);
    // No bad copy is kept in the cache.
    EXPECT_FALSE(fs::exists(cached(kFilePath)));
}

TEST_F(CachedClientTest, OfflineABadCachedCopyIsDroppedAndReportedAtOnce) {
    const ComponentManifest m = manifest();
    writeFile(cached(kFilePath), "stale");
    // Clears the log so the check below sees only requests made offline.
    server_.clearLog();
    EXPECT_EQ(thrown<RegistryError>([&] { client(true).file(m.files[1], m); }),
              RegistryError::hashMismatch(kFilePath, m.files[1].sha256, RegistryHash::sha256("stale")));
    EXPECT_FALSE(fs::exists(cached(kFilePath)));
    // Once dropped, the file is a plain cache miss.
    EXPECT_EQ(thrown<CLIError>([&] { client(true).file(m.files[1], m); })->code, "offline_cache_miss");
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CachedClientTest, AWarmCacheServesEverythingOffline) {
    const ComponentManifest m = manifest();
    // Fetching each file online fills the cache.
    for (const auto& file : m.files)
        client(false).file(file, m);
    server_.clearLog();
    const RegistryClient offline = client(true);
    const RegistryIndex index = offline.index();
    const ComponentManifest again = offline.manifest("velin-button", std::nullopt, index);
    for (const auto& file : again.files)
        EXPECT_EQ(offline.file(file, again), kFiles.at(file.path));
    // Nothing reached the server while offline.
    EXPECT_TRUE(server_.requests().empty());
}

} // namespace
} // namespace corvel
