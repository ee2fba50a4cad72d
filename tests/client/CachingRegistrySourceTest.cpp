/*
 * Checks CachingRegistrySource, which wraps an upstream registry source and keeps copies of
 * fetched files in a directory named by the first 16 characters of the SHA-256 of the upstream
 * identity. Other files are served from a cached copy once one is present. The index and its
 * signature are always asked for upstream, and their answers are held until `keepAcceptedIndex`
 * replaces the cached pair. A cached copy stands in only when the upstream fails with a network or
 * offline-miss error, and offline mode reads the cache alone. CachingSourceTest shares one HTTPS
 * test server across the suite, while CachedPairTest scripts the upstream's files and failures
 * case by case.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "ScriptedSource.h"
#include "cli/CLIError.h"
#include "cli/Cancellation.h"
#include "client/CachingRegistrySource.h"
#include "client/HTTPRegistrySource.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "support/HttpsTestServer.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScriptedSource;
using test::TempDir;
using test::writeFile;

// The size limit for most fetches, 1,048,576 bytes; signatures are fetched with a limit of 1024.
constexpr int64_t kLimit = 1'048'576;

// One server for the whole suite; each test publishes its registry in a
// folder of its own, so that each has its own address and cache directory.
class CachingSourceTest : public ::testing::Test {
  protected:
    // Static members outlive the tests, so they are created with new here. TearDownTestSuite
    // deletes the server before the directory it serves from.
    static void SetUpTestSuite() {
        serverRoot_ = new TempDir();
        server_ = new test::HttpsTestServer(serverRoot_->path());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete serverRoot_;
    }

    void SetUp() override {
        // The test's name becomes its registry folder, giving each test its own base address and
        // so its own cache subdirectory. Clearing the log makes request counts start at zero for
        // each test.
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        server_->clearLog();
    }

    // Publishes a file of this test's registry.
    void publish(const std::string& path, const std::string& bytes) const {
        writeFile(serverRoot_->path() / name_ / path, bytes);
    }
    std::string base() const { return server_->baseURL() + "/" + name_; }

    std::shared_ptr<HTTPRegistrySource> upstream(const std::string& address) const {
        // The server's CA file lets the HTTPS client accept the test server's certificate; token_
        // is shared by every source a test builds.
        return std::make_shared<HTTPRegistrySource>(address, 5.0, token_, server_->caFile());
    }
    CachingRegistrySource cache(bool offline = false) const {
        return CachingRegistrySource(upstream(base()), cacheRoot_.path(), offline);
    }
    // Requests the server received for a path of this test's registry.
    size_t requestsFor(const std::string& path) const {
        // The server logs request paths with a leading slash and the test's folder in front.
        return server_->requestsFor("/" + name_ + "/" + path).size();
    }

    static TempDir* serverRoot_;
    static test::HttpsTestServer* server_;
    std::string name_;
    TempDir cacheRoot_;
    CancellationToken token_;
};

TempDir* CachingSourceTest::serverRoot_ = nullptr;
test::HttpsTestServer* CachingSourceTest::server_ = nullptr;

const std::string kManifest = "components/velin-button/1.0.0/manifest.json";

TEST_F(CachingSourceTest, LaysFilesOutUnderTheHashOfTheIdentity) {
    publish(kManifest, "{\"manifest\":1}");
    auto source = cache();
    EXPECT_EQ(source.identity(), base());
    // The directory is derived from the identity alone and is not created until a fetch writes
    // something.
    const fs::path expected = cacheRoot_.path() / RegistryHash::sha256(base()).substr(0, 16);
    EXPECT_EQ(source.directory(), expected);
    EXPECT_FALSE(fs::exists(expected)) << "building the source creates nothing";

    // The first fetch goes upstream and writes the copy at the registry's relative path. The
    // single directory entry shows that nothing written along the way is left behind.
    EXPECT_EQ(source.fetch(kManifest, kLimit), "{\"manifest\":1}");
    EXPECT_EQ(readFile(expected / kManifest), "{\"manifest\":1}");
    // Nothing but the file itself is left in its directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(expected / "components/velin-button/1.0.0"),
                            fs::directory_iterator()),
              1);
}

TEST_F(CachingSourceTest, ServesImmutableFilesFromTheCacheButAlwaysAsksForTheIndex) {
    publish(kManifest, "first manifest");
    publish("registry.json", "first index");
    publish("registry.json.sig", "first signature");
    auto source = cache();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(source.fetch(kManifest, kLimit), "first manifest");
        EXPECT_EQ(source.fetch("registry.json", kLimit), "first index");
        EXPECT_EQ(source.fetch("registry.json.sig", 1024), "first signature");
    }
    // Over two rounds the manifest was asked for once, while the index and signature were asked
    // for every time.
    EXPECT_EQ(requestsFor(kManifest), 1u);
    EXPECT_EQ(requestsFor("registry.json"), 2u);
    EXPECT_EQ(requestsFor("registry.json.sig"), 2u);

    // A new publication is seen at once; it replaces the cached index once accepted.
    publish("registry.json", "second index");
    publish(kManifest, "changed manifest");
    EXPECT_EQ(source.fetch("registry.json", kLimit), "second index");
    source.keepAcceptedIndex();
    EXPECT_EQ(readFile(source.directory() / "registry.json"), "second index");
    // The manifest's changed publication is not seen: the cached copy is served without asking
    // upstream.
    EXPECT_EQ(source.fetch(kManifest, kLimit), "first manifest");
}

TEST_F(CachingSourceTest, AnAddressWithATrailingSlashSharesTheCacheDirectory) {
    const CachingRegistrySource plain(upstream(base()), cacheRoot_.path(), false);
    // Trailing slashes are dropped before hashing, so "//" shares the plain address's directory,
    // while "-other" is a different identity.
    const CachingRegistrySource slashed(upstream(base() + "//"), cacheRoot_.path(), false);
    const CachingRegistrySource other(upstream(base() + "-other"), cacheRoot_.path(), false);
    EXPECT_EQ(plain.directory(), slashed.directory());
    EXPECT_NE(plain.directory(), other.directory());
}

TEST_F(CachingSourceTest, OfflineUsesTheCacheAloneHoweverOld) {
    publish(kManifest, "manifest");
    publish("registry.json", "old index");
    auto online = cache();
    online.fetch(kManifest, kLimit);
    online.fetch("registry.json", kLimit);
    online.keepAcceptedIndex();
    publish("registry.json", "new index");
    server_->clearLog();

    auto offline = cache(true);
    EXPECT_EQ(offline.fetch(kManifest, kLimit), "manifest");
    // Offline serves the accepted old index even though the server now publishes a newer one.
    EXPECT_EQ(offline.fetch("registry.json", kLimit), "old index");

    for (const std::string path : {"registry.json.sig", "components/velin-card/1.0.0/manifest.json"}) {
        // The signature was never fetched and the card manifest never existed, so both are misses
        // with exit code `network` and a hint to go online once.
        const CLIError error = thrown<CLIError>([&] { offline.fetch(path, kLimit); }).value();
        EXPECT_EQ(error,
                  CLIError("offline_cache_miss", "\"" + path + "\" is not in the local cache.",
                           "Run the command once without --offline.", std::nullopt, ExitCode::network));
    }
    // Offline fetches never reached the server, not even for the misses.
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(CachingSourceTest, OfflineMissClipsThePath) {
    // The path is over 130 characters; the message quotes only its first 120.
    const std::string path = "components/" + std::string(130, 'a') + "/1.0.0/manifest.json";
    const CLIError error = thrown<CLIError>([&] { cache(true).fetch(path, kLimit); }).value();
    EXPECT_EQ(error.message, "\"" + path.substr(0, 120) + "\" is not in the local cache.");
}

TEST_F(CachingSourceTest, ACachedIndexStandsInWhenTheRegistryIsUnreachable) {
    // A port that was free a moment ago: nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    const std::string closed = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/registry";

    CachingRegistrySource source(upstream(closed), cacheRoot_.path(), false);
    writeFile(source.directory() / "registry.json", "cached index");
    writeFile(source.directory() / "registry.json.sig", "cached signature");
    // The entries are written by hand; with the upstream unreachable, they stand in for the index
    // and signature.
    EXPECT_EQ(source.fetch("registry.json", kLimit), "cached index");
    EXPECT_EQ(source.fetch("registry.json.sig", 1024), "cached signature");

    // No stand-in for other files: the network error comes through.
    const CLIError error = thrown<CLIError>([&] { source.fetch(kManifest, kLimit); }).value();
    EXPECT_EQ(error.code, "network");
    // The upstream's network error passes through unchanged because the manifest has no cached
    // copy to fall back on.
    EXPECT_EQ(error.message, "Network error: the registry is unreachable (7).");
}

TEST_F(CachingSourceTest, NotFoundOnlineWinsOverACachedSignature) {
    auto source = cache();
    writeFile(source.directory() / "registry.json.sig", "stale signature");
    // "not_found" is not a network failure, so the cached signature does not stand in; the stale
    // copy is left untouched, not removed.
    const CLIError error = thrown<CLIError>([&] { source.fetch("registry.json.sig", 1024); }).value();
    EXPECT_EQ(error.code, "not_found");
    EXPECT_EQ(error.exitCode, ExitCode::notFound);
    EXPECT_EQ(readFile(source.directory() / "registry.json.sig"), "stale signature");
}

CLIError networkFailure(const std::string& message) {
    return CLIError("network", message, std::nullopt, std::nullopt, ExitCode::network);
}

// The index and its signature are one pair in the cache: answers are held
// until the client accepts them, then replace the pair whole.
class CachedPairTest : public ::testing::Test {
  protected:
    // One scripted upstream is shared by every source this fixture builds, so a case sets files
    // and failures first and then builds a fresh source.
    CachedPairTest() : upstream_(std::make_shared<ScriptedSource>()) {}

    CachingRegistrySource source(bool offline = false) const {
        return CachingRegistrySource(upstream_, cacheRoot_.path(), offline);
    }
    // Builds a throwaway source only to find the directory; building one creates nothing.
    fs::path cached(const std::string& path) const { return source().directory() / path; }
    void cachePair(const std::string& index, const std::optional<std::string>& signature) const {
        writeFile(cached("registry.json"), index);
        if (signature)
            writeFile(cached("registry.json.sig"), *signature);
    }
    // The cached index and signature, "-" for one that is not there.
    std::pair<std::string, std::string> pair() const {
        const auto read = [&](const std::string& path) {
            // `symlink_status` makes a link or folder at the entry read as "-"; only a regular
            // file's content is read.
            return fs::is_regular_file(fs::symlink_status(cached(path))) ? readFile(cached(path)) : "-";
        };
        return {read("registry.json"), read("registry.json.sig")};
    }
    // Fetches the index and, when `withSignature`, the signature, as the client does.
    void fetchIndex(CachingRegistrySource& from, bool withSignature) const {
        from.fetch("registry.json", kLimit);
        if (withSignature)
            from.fetch("registry.json.sig", 1024);
    }
    // Nothing but the pair (and what is in the way) is left in the directory.
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(source().directory()), fs::directory_iterator()));
    }

    std::shared_ptr<ScriptedSource> upstream_;
    TempDir cacheRoot_;
};

TEST_F(CachedPairTest, ThePairReachesTheCacheOnlyWhenAccepted) {
    cachePair("old index", "old signature");
    upstream_->files = {{"registry.json", "new index"}, {"registry.json.sig", "new signature"}};

    // Refused by the client: never kept, the old pair stays as it was.
    auto refused = source();
    // Fetching without `keepAcceptedIndex` models a client that refused the answers.
    fetchIndex(refused, true);
    EXPECT_EQ(pair(), std::make_pair(std::string("old index"), std::string("old signature")));

    auto accepted = source();
    fetchIndex(accepted, true);
    accepted.keepAcceptedIndex();
    EXPECT_EQ(pair(), std::make_pair(std::string("new index"), std::string("new signature")));
    // Exactly the two pair files remain: no old copy or temporary file is left.
    EXPECT_EQ(entries(), 2u) << "no copy is left aside";
}

TEST_F(CachedPairTest, AnIndexAcceptedWithoutItsSignatureKeepsThePairWhole) {
    struct Case {
        std::string name;
        std::string accepted;
        std::pair<std::string, std::string> left;
    };
    const std::vector<Case> cases{
        // The same publication: the cached signature still belongs to it.
        {"same index", "old index", {"old index", "old signature"}},
        // A new one: the old signature would not match it, so it goes.
        {"new index", "new index", {"new index", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cachePair("old index", "old signature");
        // The upstream has no signature here, and the client fetches only the index.
        upstream_->files = {{"registry.json", c.accepted}};
        auto from = source();
        fetchIndex(from, false);
        from.keepAcceptedIndex();
        // An accepted index equal to the cached one keeps the old signature; a different one
        // removes it.
        EXPECT_EQ(pair(), c.left);
    }
}

TEST_F(CachedPairTest, WhenTheSecondMoveFailsThePairIsRemoved) {
    cachePair("old index", "old signature");
    // A folder in the way of the signature: its move fails after the index's.
    fs::remove(cached("registry.json.sig"));
    writeFile(cached("registry.json.sig") / "in the way", "x");
    upstream_->files = {{"registry.json", "new index"}, {"registry.json.sig", "new signature"}};
    auto from = source();
    fetchIndex(from, true);
    // `keepAcceptedIndex` does not throw; it removes the index it has just moved in rather than
    // leave it beside a signature that may not match it.
    EXPECT_NO_THROW(from.keepAcceptedIndex());
    EXPECT_FALSE(fs::exists(cached("registry.json")));
    EXPECT_EQ(entries(), 1u) << "only the folder in the way is left";

    // The next run finds no cached index: offline that is a miss.
    const auto miss = thrown<CLIError>([&] { source(true).fetch("registry.json", kLimit); });
    EXPECT_EQ(miss ? miss->code : "", "offline_cache_miss");
}

TEST_F(CachedPairTest, ARefusedCachedCopyNamesTheFailureItStoodInFor) {
    const CLIError indexDown = networkFailure("index down");
    const CLIError signatureDown = networkFailure("signature down");
    struct Case {
        std::string name;
        bool offline;
        bool indexFails;
        bool signatureFails;
        std::optional<CLIError> expected;
    };
    // `refusedIndexFailure` names the error a cached copy replaced. When both fail, it names the
    // index's error; when one fails, that one; when both came from the registry, none. Offline, it
    // is the offline miss for the index.
    const std::vector<Case> cases{
        {"offline", true, false, false,
         CLIError("offline_cache_miss", "\"registry.json\" is not in the local cache.",
                  "Run the command once without --offline.", std::nullopt, ExitCode::network)},
        {"unreachable", false, true, true, indexDown},
        {"only the index from the cache", false, true, false, indexDown},
        {"only the signature from the cache", false, false, true, signatureDown},
        {"both from the registry", false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cachePair("cached index", "cached signature");
        upstream_->files = {{"registry.json", "new index"}, {"registry.json.sig", "new signature"}};
        upstream_->failures.clear();
        if (c.indexFails)
            upstream_->failures["registry.json"] = [&] { throw indexDown; };
        if (c.signatureFails)
            upstream_->failures["registry.json.sig"] = [&] { throw signatureDown; };
        auto from = source(c.offline);
        fetchIndex(from, true);
        EXPECT_EQ(from.refusedIndexFailure(), c.expected);
    }
}

TEST_F(CachingSourceTest, OnlyANetworkFailureIsReplacedByTheCachedIndex) {
    struct Case {
        std::string name;
        std::function<void()> failure;
        bool standsIn;
    };
    // Only "network" and "offline_cache_miss" let the cached index stand in; every other CLIError,
    // a cancellation or a RegistryError passes through.
    const std::vector<Case> cases{
        {"network", [] { throw CLIError("network", "down", std::nullopt, std::nullopt, ExitCode::network); },
         true},
        {"offline miss",
         [] { throw CLIError("offline_cache_miss", "miss", std::nullopt, std::nullopt, ExitCode::network); },
         true},
        {"not found",
         [] { throw CLIError("not_found", "gone", std::nullopt, std::nullopt, ExitCode::notFound); }, false},
        {"too large", [] { throw CLIError(RegistryError::tooLarge("registry.json", 9, 8)); }, false},
        {"unreadable",
         [] { throw CLIError("unreadable", "no", std::nullopt, std::nullopt, ExitCode::failure); }, false},
        {"cancelled", [] { throw Cancelled(); }, false},
        {"registry error", [] { throw RegistryError::unsafePath("registry.json", "reason"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto upstream = std::make_shared<ScriptedSource>();
        upstream->failures["registry.json"] = c.failure;
        CachingRegistrySource source(upstream, cacheRoot_.path(), false);
        writeFile(source.directory() / "registry.json", "cached index");
        if (c.standsIn) {
            EXPECT_EQ(source.fetch("registry.json", kLimit), "cached index");
        } else {
            EXPECT_ANY_THROW(source.fetch("registry.json", kLimit));
        }
        // Exactly one upstream attempt per case: the upstream is not skipped, and a failure is not
        // retried.
        EXPECT_EQ(upstream->fetched.size(), 1u);
    }
}

TEST_F(CachingSourceTest, AnUnsafePathIsRefusedBeforeTheCacheOrTheUpstream) {
    auto upstream = std::make_shared<ScriptedSource>();
    writeFile(cacheRoot_.path() / "secret", "outside");
    for (bool offline : {false, true}) {
        CachingRegistrySource source(upstream, cacheRoot_.path(), offline);
        // "../secret" breaks the path rule, so it is refused before the cache is read or the
        // upstream asked, online and offline alike.
        EXPECT_THROW(source.fetch("../secret", kLimit), RegistryError);
        // Invalidating a path that breaks the rule, or an entry that does not exist, raises
        // nothing and leaves the file outside the cache intact.
        source.invalidate("../secret");
        source.invalidate("components/missing/1.0.0/manifest.json");
    }
    EXPECT_TRUE(upstream->fetched.empty());
    EXPECT_EQ(readFile(cacheRoot_.path() / "secret"), "outside");
}

TEST_F(CachingSourceTest, ACachedCopyOverTheLimitCountsAsMissing) {
    publish(kManifest, "small");
    auto source = cache();
    // The cached copy is 28 bytes, over the limit of 10 used below, so it counts as missing.
    writeFile(source.directory() / kManifest, "a cached copy over the limit");

    const CLIError miss = thrown<CLIError>([&] { cache(true).fetch(kManifest, 10); }).value();
    EXPECT_EQ(miss.code, "offline_cache_miss");
    EXPECT_EQ(readFile(source.directory() / kManifest), "a cached copy over the limit")
        << "neither read nor removed";

    // Online, the copy over the limit sends the fetch upstream, and the 5-byte answer replaces it.
    EXPECT_EQ(source.fetch(kManifest, 10), "small");
    EXPECT_EQ(requestsFor(kManifest), 1u);
    EXPECT_EQ(readFile(source.directory() / kManifest), "small");
    // A copy of exactly the limit is served.
    EXPECT_EQ(cache(true).fetch(kManifest, 5), "small");
}

TEST_F(CachingSourceTest, ASymbolicLinkAtAnEntryIsNoCopyAndIsReplaced) {
    publish(kManifest, "from the registry");
    auto source = cache();
    const fs::path entry = source.directory() / kManifest;
    const fs::path outside = cacheRoot_.path() / "outside.txt";
    writeFile(outside, "planted");
    fs::create_directories(entry.parent_path());
    // A link placed at the entry points outside the cache directory.
    fs::create_symlink(outside, entry);

    EXPECT_EQ(thrown<CLIError>([&] { cache(true).fetch(kManifest, kLimit); }).value().code,
              "offline_cache_miss");
    EXPECT_EQ(source.fetch(kManifest, kLimit), "from the registry");
    // The fetch replaced the link with a regular file rather than writing through it, so the file
    // outside still reads "planted".
    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_EQ(readFile(entry), "from the registry");
    EXPECT_EQ(readFile(outside), "planted");

    // Invalidation removes a link itself, never its target.
    fs::remove(entry);
    fs::create_symlink(outside, entry);
    source.invalidate(kManifest);
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
    EXPECT_EQ(readFile(outside), "planted");
}

TEST_F(CachingSourceTest, ACacheThatCannotBeWrittenActsAsNoCache) {
    publish(kManifest, "manifest");
    writeFile(cacheRoot_.path() / "blocked", "a file where the cache root should be");
    // A regular file stands where the cache root should be, so nothing can be cached; each fetch
    // still succeeds by going upstream.
    CachingRegistrySource source(upstream(base()), cacheRoot_.path() / "blocked", false);
    EXPECT_EQ(source.fetch(kManifest, kLimit), "manifest");
    EXPECT_EQ(source.fetch(kManifest, kLimit), "manifest");
    EXPECT_EQ(requestsFor(kManifest), 2u);
}

TEST_F(CachingSourceTest, InvalidateSendsTheNextFetchUpstream) {
    publish(kManifest, "manifest");
    auto source = cache();
    source.fetch(kManifest, kLimit);
    source.invalidate(kManifest);
    EXPECT_FALSE(fs::exists(source.directory() / kManifest));
    // An offline miss shows that the entry is really gone, not merely skipped by this source.
    EXPECT_EQ(thrown<CLIError>([&] { cache(true).fetch(kManifest, kLimit); }).value().code,
              "offline_cache_miss");
    EXPECT_EQ(source.fetch(kManifest, kLimit), "manifest");
    EXPECT_EQ(requestsFor(kManifest), 2u);
}

TEST(CacheRoot, ComesFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> environment;
        fs::path expected;
    };
    // Order shown: CORVEL_CACHE_DIR as given, even relative, unless empty; then XDG_CACHE_HOME
    // plus "corvel", only when absolute; then HOME/.cache/corvel. With none of these set,
    // TMPDIR/corvel is used, and with nothing set at all, /tmp/corvel.
    const std::vector<Case> cases{
        {{{"CORVEL_CACHE_DIR", "/data/cache"}, {"HOME", "/home/dev"}}, "/data/cache"},
        {{{"CORVEL_CACHE_DIR", "relative/cache"}}, "relative/cache"},
        {{{"CORVEL_CACHE_DIR", ""}, {"HOME", "/home/dev"}}, "/home/dev/.cache/corvel"},
        {{{"XDG_CACHE_HOME", "/xdg"}, {"HOME", "/home/dev"}}, "/xdg/corvel"},
        {{{"XDG_CACHE_HOME", "not/absolute"}, {"HOME", "/home/dev"}}, "/home/dev/.cache/corvel"},
        {{{"TMPDIR", "/scratch"}}, "/scratch/corvel"},
        {{}, "/tmp/corvel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CachingRegistrySource::defaultCacheRoot(c.environment), c.expected);
}

} // namespace
} // namespace corvel
