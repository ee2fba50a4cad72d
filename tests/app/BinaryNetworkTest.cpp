// The real binary against a registry on the network: interrupted by a signal
// while its fetch stalls, and installing from and checking the local HTTPS
// test server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "ChildProcess.h"
#include "CommandFixture.h"
#include "InjectedRun.h"
#include "base/FileDescriptor.h"
#include "registry/RegistryHash.h"
#include "registry/RegistrySignature.h"
#include "support/HttpsTestServer.h"
#include "support/MountNamespace.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

// A TCP listener on 127.0.0.1 that accepts connections and never answers.
class SilentListener {
  public:
    // Binds to port 0 (sin_port stays zero from the value-initialisation) so the kernel picks a
    // free loopback port, which getsockname then reads back. The thread accepts a single
    // connection and holds it open without reading or writing, so a client's TLS handshake waits
    // until the destructor runs.
    SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The chain stops at the first step that fails, and any failure throws before the thread
        // starts, so a half-built listener never gets a destructor run.
        if (!socket_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_.get(), 4) != 0 ||
            ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        // port_ is set before the thread starts, so port() needs no synchronisation.
        port_ = ntohs(address.sin_port);
        // Only one connection is accepted. A second client would wait in the backlog of 4 and also
        // get no answer.
        acceptor_ = std::thread([this] {
            const int connection = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                // Set only after accept succeeds, so waitForConnection proves the client reached
                // the socket, not merely that the listener exists.
                accepted_ = true;
                while (!stopping_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ::close(connection);
            }
        });
    }
    // stopping_ is set first so a thread holding a connection leaves its loop. The shutdown covers
    // a thread still blocked in accept4.
    ~SilentListener() {
        stopping_ = true;
        ::shutdown(socket_.get(), SHUT_RDWR); // wakes an accept that got nothing
        // The join is required because destroying a joinable std::thread calls std::terminate. It
        // also makes sure the thread no longer touches socket_ or the flags before they are
        // destroyed.
        acceptor_.join();
    }
    int port() const { return port_; }
    /// Waits up to five seconds for a connection.
    bool waitForConnection() const {
        // 500 rounds of 10 ms give the five-second limit. The loop exits early as soon as
        // accepted_ turns true.
        for (int i = 0; i < 500 && !accepted_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return accepted_;
    }

  private:
    FileDescriptor socket_;
    int port_ = 0;
    // Both flags are atomic because the test thread and the acceptor thread read and write them
    // concurrently.
    std::atomic<bool> accepted_{false};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
};

std::map<std::string, std::string> environment(const test::CommandFixture& f) {
    return {{"CORVEL_CACHE_DIR", (f.temp / "cache").string()},
            {"HOME", f.temp.path().string()},
            {"https_proxy", ""},
            {"HTTPS_PROXY", ""},
            {"ALL_PROXY", ""},
            {"NO_PROXY", "*"}};
}

TEST(BinaryNetwork, SigintAndSigtermDuringAStalledFetchChangeNothing) {
    // Each signal gets a fresh fixture and listener, so the second round cannot see the first
    // round's cache or connection.
    for (const int signal : {SIGINT, SIGTERM}) {
        test::CommandFixture f;
        SilentListener listener;
        const std::string address = "https://127.0.0.1:" + std::to_string(listener.port());
        ASSERT_EQ(f.run({"init", "--registry", address}).exitCode, 0);
        const auto before = test::snapshot(f.project);

        test::ChildProcess child(CORVEL_BINARY, {"add", "velin-button"}, f.project, environment(f),
                                 f.temp.path());
        // The connection proves the child is inside its fetch. The extra 100 ms lets it reach the
        // point of waiting for the silent server before the signal arrives.
        ASSERT_TRUE(listener.waitForConnection());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto sent = std::chrono::steady_clock::now();
        child.signal(signal);
        const test::ProcessResult result = child.wait();
        // A run that ends within five seconds of the signal shows the signal ended it, not the
        // fetch's own time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5))
            << "the time-out ended it";
        // Both SIGINT and SIGTERM are expected to give exit code 130.
        EXPECT_EQ(result.exitCode, 130) << signal;
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "error: Interrupted. No change was kept.\n");
        EXPECT_EQ(test::snapshot(f.project), before);
    }
}

// The tests that need HTTPS skip when this file is absent, since the server's CA is appended to
// it.
const fs::path kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// In the child: a mount namespace of its own where the system's CA bundle is
// `bundle`. False when the system does not allow it.
bool trustBundle(const std::string& bundle) {
    // Short-circuits, so the bind mount is tried only inside a private namespace. The mount then
    // replaces the bundle for this child alone and not for the rest of the machine.
    return test::ownMountNamespace() &&
           ::mount(bundle.c_str(), kSystemBundle.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// The registry of `f` with two components, its index signed with `key`.
fs::path publishSigned(const test::CommandFixture& f, const std::string& key) {
    // velin-button depends on velin-core, so adding the button also installs the core as a
    // dependency, as the expected install output shows.
    f.publish("1.0.0",
              {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}}),
               test::component("velin-button", {{"Button/Button.swift", "struct B {}\n"}}, {"velin-core"})},
              key);
    return f.registry;
}

// A project initialised with the address and key of a signed registry served
// by the local HTTPS test server, and a CA bundle that trusts the server.
struct HttpsProject {
    // Members are initialised in declaration order before this body runs: f, then key, then server
    // (which publishes into f), then bundle and cache. So baseURL() and the registry already exist
    // here. The bundle is the system bundle followed by the server's CA, so ordinary roots and the
    // test server are both trusted.
    HttpsProject() {
        test::writeFile(bundle, test::readFile(kSystemBundle) + "\n" + test::readFile(server->caFile()));
        EXPECT_EQ(f.run({"init", "--registry", server->baseURL(), "--public-key",
                         RegistrySignature::publicKey(key)})
                      .exitCode,
                  0);
    }

    /// The binary run in the project, in a mount namespace where the
    /// system's CA bundle trusts the server; exit 99 when there is none.
    /// `extra` is added to its environment.
    test::ProcessResult runTrusting(const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::string>& extra = {}) const {
        auto variables = environment(f);
        // std::map::insert keeps existing keys, so `extra` can add variables but cannot override
        // those from environment().
        variables.insert(extra.begin(), extra.end());
        // The lambda captures this and mounts `bundle`. When it returns false, the run reports the
        // exit code 99 that callers check to skip.
        test::ChildProcess child(CORVEL_BINARY, arguments, f.project, variables, f.temp.path(),
                                 [this] { return trustBundle(bundle); });
        return child.wait();
    }
    /// The binary run in the project, trusting nothing more.
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        // Without the namespace the server's certificate is not trusted, so this form fits only
        // offline runs or runs where the registry is gone.
        return test::runBinary(arguments, f.project, environment(f), f.temp.path());
    }

    test::CommandFixture f;
    std::string key = RegistrySignature::generatePrivateKey();
    // Held in an optional so a test can reset() it to stop the server and make the registry
    // unreachable.
    std::optional<test::HttpsTestServer> server{std::in_place, publishSigned(f, key)};
    std::string bundle = (f.temp / "bundle.crt").string();
    /// This registry's folder in the cache.
    fs::path cache = f.temp / "cache" / RegistryHash::sha256(server->baseURL()).substr(0, 16);
};

TEST(BinaryNetwork, InstallsFromAnHttpsRegistryThenOfflineFromTheCache) {
    if (!fs::is_regular_file(kSystemBundle))
        GTEST_SKIP() << "no system CA bundle";
    const HttpsProject h;
    const test::CommandFixture& f = h.f;
    const test::HttpsTestServer& server = *h.server;
    // The copy is taken right after init, so "second" has the same configuration but nothing
    // installed.
    fs::copy(f.project, f.temp / "second", fs::copy_options::recursive);

    const test::ProcessResult online = h.runTrusting({"add", "velin-button"});
    if (online.exitCode == 99)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(online.exitCode, 0) << online.standardError;
    EXPECT_EQ(online.standardOutput,
              "install    velin-core 1.0.0  (dependency)\n    create         " +
                  test::kit("Core/Tokens.swift") + "\ninstall    velin-button 1.0.0\n    create         " +
                  test::kit("Button/Button.swift") + "\n\nDone. corvel.lock.json updated.\n");
    EXPECT_EQ(f.read(test::kit("Button/Button.swift")), "struct B {}\n");
    EXPECT_NE(f.read("corvel.lock.json").find("\"registry\" : \"" + server.baseURL() + "\""),
              std::string::npos);

    // Another project on the same machine installs the same with the network off.
    server.clearLog();
    // The same environment() gives the same cache folder, so this run can reuse what the online
    // run cached. With the log cleared, an empty request list shows nothing went over the network.
    const test::ProcessResult offline = test::runBinary({"add", "velin-button", "--offline"},
                                                        f.temp / "second", environment(f), f.temp.path());
    EXPECT_EQ(offline.exitCode, 0) << offline.standardError;
    EXPECT_EQ(offline.standardOutput, online.standardOutput);
    EXPECT_EQ(test::snapshot(f.temp / "second"), test::snapshot(f.project));
    EXPECT_TRUE(server.requests().empty());
}

// Doctor's rows as the binary prints them once the configuration has loaded:
// nothing installed yet, then the registry rows given.
std::string doctorReport(const fs::path& project, const std::string& registryMark,
                         const std::string& registryDetail, const std::string& tail,
                         const std::string& verdict) {
    // `tail` sits between the registry row and the verdict, followed by a newline. With an empty
    // tail this leaves "row\n\nverdict\n", a blank line. With the authenticity row, which ends in
    // "\n", it gives "row\nauthenticity\n\nverdict\n", so the blank line stays in both cases.
    return "\u2713 project                  swiftPackage at " + fs::canonical(project).string() +
           "\n"
           "\u2713 interrupted operations   none\n"
           "\u2713 configuration            corvel.json: sources in Sources/App/VelinKit, themes in "
           "Sources/App/VelinKit/CustomThemes\n"
           "\u2713 installed files          0 components; 0 file(s) modified locally; 0 missing\n" +
           registryMark + " registry                 " + registryDetail + "\n" + tail + "\n" + verdict + "\n";
}

TEST(BinaryNetwork, AnInterruptedDoctorReportsItInItsRegistryRow) {
    test::CommandFixture f;
    SilentListener listener;
    const std::string address = "https://127.0.0.1:" + std::to_string(listener.port());
    ASSERT_EQ(f.run({"init", "--registry", address}).exitCode, 0);
    const auto before = test::snapshot(f.project);

    test::ChildProcess child(CORVEL_BINARY, {"doctor"}, f.project, environment(f), f.temp.path());
    ASSERT_TRUE(listener.waitForConnection());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    child.signal(SIGINT);
    const test::ProcessResult result = child.wait();
    // Unlike add, doctor reports the interruption in its registry row, exits 1 and writes nothing
    // to standard error.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, doctorReport(f.project, "\u2717", "Interrupted. No change was kept.", "",
                                                  "Problems were found."));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(test::snapshot(f.project), before);
}

TEST(BinaryNetwork, DoctorChecksAnHttpsRegistryThenItsCache) {
    if (!fs::is_regular_file(kSystemBundle))
        GTEST_SKIP() << "no system CA bundle";
    const HttpsProject h;
    const test::CommandFixture& f = h.f;
    const test::HttpsTestServer& server = *h.server;
    const auto before = test::snapshot(f.project);
    const std::string authenticated =
        "\u2713 authenticity             the index signature matches the configured public key\n";

    const test::ProcessResult online = h.runTrusting({"doctor"});
    if (online.exitCode == 99)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(online.exitCode, 0) << online.standardError;
    EXPECT_EQ(online.standardOutput,
              doctorReport(f.project, "\u2713", server.baseURL() + ": 2 items, 0 themes", authenticated,
                           "No blocking problem."));
    EXPECT_EQ(online.standardError, "");
    // One online check fetches the index and its signature exactly once each.
    EXPECT_EQ(server.requestsFor("/registry.json").size(), 1u);
    EXPECT_EQ(server.requestsFor("/registry.json.sig").size(), 1u);

    // The fetch filled the cache: offline, the same checks pass without a request.
    server.clearLog();
    const test::ProcessResult offline =
        test::runBinary({"doctor", "--offline"}, f.project, environment(f), f.temp.path());
    EXPECT_EQ(offline.exitCode, 0) << offline.standardError;
    EXPECT_EQ(offline.standardOutput,
              doctorReport(f.project, "\u2713", server.baseURL() + ": 2 items, 0 themes (from cache)",
                           authenticated, "No blocking problem."));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(test::snapshot(f.project), before);
}

// The signed registry over HTTPS, listed once online, which cached its index
// and signature; release 1.1.0 is ready to publish.
class CachedIndexOverHttps : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::is_regular_file(kSystemBundle))
            GTEST_SKIP() << "no system CA bundle";
        // Constructed only after the bundle check, so a skipped test never starts a server. The
        // listing below fills the cache with the 1.0.0 index and its signature.
        h.emplace();
        first = h->runTrusting({"list"});
        if (first.exitCode == 99)
            GTEST_SKIP() << "no private mount namespace here";
        ASSERT_EQ(first.exitCode, 0) << first.standardError;
    }

    void publishSecondRelease() const {
        // Signed with the same key and with changed file contents, so a listing of 1.1.0 differs
        // from `first`.
        h->f.publish(
            "1.1.0",
            {test::component("velin-core", {{"Core/Tokens.swift", "let a = 2\n"}}),
             test::component("velin-button", {{"Button/Button.swift", "struct B { }\n"}}, {"velin-core"})},
            h->key);
    }

    std::optional<HttpsProject> h;
    test::ProcessResult first;
};

TEST_F(CachedIndexOverHttps, AHalfPublishedReleaseLeavesTheCachedIndexAndSignatureGood) {
    const test::CommandFixture& f = h->f;

    // The new index is up, its signature still the old one: refused, and not cached.
    const std::string oldSignature = test::readFile(f.registry / "registry.json.sig");
    publishSecondRelease();
    const std::string newIndex = test::readFile(f.registry / "registry.json");
    // Putting the old signature back models a release whose index is uploaded but whose signature
    // is not yet, so verification fails with exit code 4.
    test::writeFile(f.registry / "registry.json.sig", oldSignature);
    const test::ProcessResult refused = h->runTrusting({"list"});
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(refused.standardError,
              "error: The signature of the registry index does not match the configured public key.\n");

    // The cached release serves offline, and online while the registry is unreachable.
    const test::ProcessResult offline = h->run({"list", "--offline"});
    EXPECT_EQ(offline.exitCode, 0) << offline.standardError;
    EXPECT_EQ(offline.standardOutput, first.standardOutput);
    // Destroying the server makes online runs unreachable. The list still succeeds from the cached
    // 1.0.0 pair.
    h->server.reset();
    const test::ProcessResult unreachable = h->run({"list"});
    EXPECT_EQ(unreachable.exitCode, 0) << unreachable.standardError;
    EXPECT_EQ(unreachable.standardOutput, first.standardOutput);

    // A mixed pair in the cache (as an older corvel left it) is no cached copy.
    test::writeFile(h->cache / "registry.json", newIndex);
    const test::ProcessResult miss = h->run({"list", "--offline"});
    EXPECT_EQ(miss.exitCode, 5);
    EXPECT_EQ(miss.standardError, "error: \"registry.json\" is not in the local cache.\n"
                                  "hint: Run the command once without --offline.\n");
    const test::ProcessResult down = h->run({"list"});
    EXPECT_EQ(down.exitCode, 5);
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // error code in parentheses open.
    EXPECT_EQ(down.standardError.rfind("error: Network error: the registry is unreachable (", 0), 0u)
        << down.standardError;
}

TEST_F(CachedIndexOverHttps, AFailureWhileCachingTheIndexNeverLeavesAMixedPair) {
    const test::CommandFixture& f = h->f;
    const fs::path& cache = h->cache;
    // Keeps the 1.0.0 pair cached by SetUp, so each case starts from the same cache.
    const fs::path pristine = f.temp / "cache-before";
    fs::copy(cache, pristine, fs::copy_options::recursive);
    publishSecondRelease();
    // This run also caches 1.1.0, which is why every case first restores the pristine cache.
    const std::string second = h->runTrusting({"list"}).standardOutput;
    ASSERT_NE(second, first.standardOutput);

    struct Case {
        std::string call;
        fs::path path;
        bool oldPairStays; // or else no pair is left
    };
    // The trailing * is a pattern for the signature's temporary file names, whose suffix varies.
    const std::string signatureAside = (cache / ".registry.json.sig.tmp-").string() + "*";
    const std::vector<Case> cases{
        {"write", signatureAside, true},
        {"fsync", signatureAside, true},
        {"rename", cache / "registry.json", true},
        {"rename", cache / "registry.json.sig", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call + " " + c.path.string());
        fs::remove_all(cache);
        fs::copy(pristine, cache, fs::copy_options::recursive);
        // The preload library fails the chosen call on the matching path with ENOSPC, so only
        // caching breaks and the fetch itself does not.
        auto variables = test::preloadVariables(f, CORVEL_FAULT_PRELOAD);
        variables.insert({{"CORVEL_FAULT_CALL", c.call},
                          {"CORVEL_FAULT_PATH", c.path.string()},
                          {"CORVEL_FAULT_ERRNO", std::to_string(ENOSPC)}});
        const test::ProcessResult run = h->runTrusting({"list"}, variables);
        // The fetched 1.1.0 index is still listed even though caching it failed.
        EXPECT_EQ(run.exitCode, 0) << "a cache that cannot be written fails nothing: " << run.standardError;
        EXPECT_EQ(run.standardOutput, second);

        const test::ProcessResult offline = h->run({"list", "--offline"});
        if (c.oldPairStays) {
            EXPECT_EQ(offline.exitCode, 0) << offline.standardError;
            EXPECT_EQ(offline.standardOutput, first.standardOutput);
        } else {
            EXPECT_EQ(offline.exitCode, 5) << offline.standardError;
            EXPECT_FALSE(fs::exists(cache / "registry.json"));
            EXPECT_FALSE(fs::exists(cache / "registry.json.sig"));
        }
        // Nothing is left aside.
        for (const auto& entry : fs::directory_iterator(cache))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace corvel
