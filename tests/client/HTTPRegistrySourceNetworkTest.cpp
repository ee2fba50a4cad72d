// The HTTPS source against a real local HTTPS server.

#include "client/HTTPRegistrySource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "cli/CLIError.h"
#include "registry/RegistryError.h"
#include "support/HttpsTestServer.h"
#include "support/PacedRelay.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;
using test::HttpsTestServer;

// Hint shared by the unreachable and timed-out errors below; the HTTP-status error carries no
// hint.
const std::string networkHint = "Check the connection, or use --offline to work from the cache.";

// Expected error for a status the source does not accept: the status and the requested path go
// into the message, with no hint and the network exit code.
CLIError answered(int status, const std::string& path) {
    return CLIError("network",
                    "The registry answered HTTP " + std::to_string(status) + " for \"" + path + "\".",
                    std::nullopt, std::nullopt, ExitCode::network);
}
// Expected error for a transfer that ends without an HTTP answer; each test passes the exact
// number it expects the source to show in parentheses.
CLIError unreachable(int code) {
    return CLIError("network", "Network error: the registry is unreachable (" + std::to_string(code) + ").",
                    networkHint, std::nullopt, ExitCode::network);
}
// Expected time-out error; the message shows whole seconds, so sources made with 1.5 s or 1.9 s
// are compared against timedOut(1) below.
CLIError timedOut(int seconds) {
    return CLIError("network",
                    "Network error: the request timed out after " + std::to_string(seconds) + " seconds.",
                    networkHint, std::nullopt, ExitCode::network);
}
// A too-large error is the registry layer's error wrapped in a CLIError, so it compares equal to
// what the source throws for a body over the limit.
CLIError tooLarge(const std::string& path, int64_t bytes, int64_t limit) {
    return CLIError(RegistryError::tooLarge(path, bytes, limit));
}

// A TCP port on 127.0.0.1 that accepts connections (the kernel completes them)
// and never says a word: a TLS handshake against it stalls.
class SilentListener {
  public:
    SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname
        // reads back; any failing step throws.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket frees the port again, which closedPort depends on.
    ~SilentListener() { close(fd_); }
    std::string baseURL() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    // The listener takes a free port and closes it on return, so the number names a loopback port
    // with nothing listening on it.
    const SilentListener listener;
    return listener.port();
}

class HTTPRegistrySourceNetwork : public ::testing::Test {
  protected:
    // One server over one temporary root serves the whole suite; tests write files under root()
    // and fetch them through the server.
    static void SetUpTestSuite() {
        root_ = std::make_unique<test::TempDir>();
        server_ = std::make_unique<HttpsTestServer>(root_->path());
    }
    // Released in the reverse order of creation, the server before the directory it serves.
    static void TearDownTestSuite() {
        server_.reset();
        root_.reset();
    }
    // Clearing the shared request log limits each test's request counts to its own fetches.
    void SetUp() override { server_->clearLog(); }

    static HttpsTestServer& server() { return *server_; }
    static const std::filesystem::path& root() { return root_->path(); }

    // An empty base means the shared server; its CA file is passed so its certificate is accepted
    // (see TrustsOnlyTheSystemStoreByDefault).
    HTTPRegistrySource source(double timeout = 10, std::string base = {}) {
        return HTTPRegistrySource(base.empty() ? server().baseURL() : base, timeout, token,
                                  server().caFile());
    }

    // The CLIError a fetch throws; fails the test when it throws none.
    CLIError failure(HTTPRegistrySource source, const std::string& path, int64_t limit = 1024) {
        try {
            source.fetch(path, limit);
        } catch (const CLIError& error) {
            return error;
        }
        ADD_FAILURE() << "no CLIError for " << path;
        // Reached only after ADD_FAILURE has failed the test; the code "none" matches no expected
        // error.
        return CLIError("none", "", std::nullopt, std::nullopt, ExitCode::success);
    }

    // gtest builds a new fixture for each test, so cancelling this token in one test does not
    // affect the others.
    CancellationToken token;

  private:
    static inline std::unique_ptr<test::TempDir> root_;
    static inline std::unique_ptr<HttpsTestServer> server_;
};

TEST_F(HTTPRegistrySourceNetwork, RequestsTheSamePathWithOrWithoutATrailingSlash) {
    const std::string manifest = "components/velin-button/1.0.0/manifest.json";
    test::writeFile(root() / "registry" / manifest, "{\"id\":\"velin-button\"}");
    test::writeFile(root() / "registry/Sources/Chat View/Bubble+Style_1.swift", "struct Bubble {}");

    // Replacing the first five characters gives the scheme as "HTTPS", to show the scheme is
    // matched without regard to case.
    std::string upperCase = server().baseURL();
    upperCase.replace(0, 5, "HTTPS");
    // Bases with no, one or two trailing slashes, and the upper-case scheme, must all produce the
    // same request target.
    for (std::string base : {server().baseURL() + "/registry", server().baseURL() + "/registry/",
                             server().baseURL() + "/registry//", upperCase + "/registry"})
        EXPECT_EQ(source(10, base).fetch(manifest, 1024), "{\"id\":\"velin-button\"}") << base;
    EXPECT_EQ(
        source(10, server().baseURL() + "/registry").fetch("Sources/Chat View/Bubble+Style_1.swift", 1024),
        "struct Bubble {}");

    const auto requests = server().requests();
    // Four manifest fetches plus one source-file fetch.
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].listener, "https");
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, "/registry/" + manifest);
    }
    // The spaces are percent-encoded, while '+' and '_' go out as written.
    EXPECT_EQ(requests[4].target, "/registry/Sources/Chat%20View/Bubble+Style_1.swift");
    // Every request carries the same fixed headers and neither cookies nor credentials.
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("user-agent"), "corvel/1.0.0");
        EXPECT_EQ(request.header("accept"), "*/*");
        EXPECT_EQ(request.header("cookie"), ""); // the server sets one with every file
        EXPECT_EQ(request.header("authorization"), "");
    }
}

TEST_F(HTTPRegistrySourceNetwork, ReportsStatusCodesWithoutReadingTheBody) {
    // Only 404 becomes not_found, with its own exit code and the path in the message.
    EXPECT_EQ(failure(source(), "_/status/404"),
              CLIError("not_found", "The registry has no file \"_/status/404\".", std::nullopt, std::nullopt,
                       ExitCode::notFound));
    // A body far above the limit would be "too_large" if it were read.
    EXPECT_EQ(failure(source(), "_/status/500/5000000"), answered(500, "_/status/500/5000000"));
    // A 404 with a large body is still not_found, so that body is not read either.
    EXPECT_EQ(failure(source(), "_/status/404/5000000").code, "not_found");
    // Even 201 and 204 are refused like 403 and 503; each reports its status and path.
    for (int status : {201, 204, 304, 403, 503})
        EXPECT_EQ(failure(source(), "_/status/" + std::to_string(status)),
                  answered(status, "_/status/" + std::to_string(status)));
}

TEST_F(HTTPRegistrySourceNetwork, ShowsTheRequestedPathClipped) {
    const std::string longName(130, 'x');
    const CLIError error = failure(source(), "missing/" + longName);
    // "missing/" is 8 characters and 112 x's follow, so the path shown is cut at 120 characters.
    EXPECT_EQ(error.message, "The registry has no file \"missing/" + longName.substr(0, 112) + "\".");
}

TEST_F(HTTPRegistrySourceNetwork, FollowsRedirectsToHttpsOnly) {
    // Relative, absolute and dot-segment targets, under each followed status, all end at the same
    // 5-byte file.
    for (std::string path : {"_/redirect/302/relative", "_/redirect/301/https", "_/redirect/303/https",
                             "_/redirect/307/dotted", "_/redirect/308/https"})
        EXPECT_EQ(source().fetch(path, 1024), "aaaaa") << path;
    // One request reaches the final file for each of the five cases above.
    EXPECT_EQ(server().requestsFor("/_/bytes/5").size(), 5u);

    // A redirect to plain http is not followed; the redirect status itself is reported as the
    // answer.
    for (int status : {301, 302, 303, 307, 308}) {
        const std::string path = "_/redirect/" + std::to_string(status) + "/http";
        EXPECT_EQ(failure(source(), path), answered(status, path));
    }
    // 300 is not a redirect that is followed, even to https.
    EXPECT_EQ(failure(source(), "_/redirect/300/https"), answered(300, "_/redirect/300/https"));

    // Every logged request reached the server's https listener, so no redirect went to plain http.
    for (const auto& request : server().requests())
        EXPECT_EQ(request.listener, "https") << request.target;
}

TEST_F(HTTPRegistrySourceNetwork, StopsARedirectLoopAfterSixteenHops) {
    // A loop ends as an unreachable error rather than as a redirect status.
    EXPECT_EQ(failure(source(), "_/loop"), unreachable(47));
    // The first request plus one request per followed hop reach /_/loop, so the count equals
    // exactly one more than the limit.
    EXPECT_EQ(server().requestsFor("/_/loop").size(), 1u + HTTPRegistrySource::maximumRedirects);

    // Sixteen hops are still followed.
    EXPECT_EQ(source().fetch("_/hops/16", 1024), "arrived");
}

TEST_F(HTTPRegistrySourceNetwork, CutsTheBodyAtTheLimit) {
    // The same checks run under each of the server's three body modes.
    for (std::string mode : {"length", "close", "chunked"}) {
        // A body of exactly the limit is accepted.
        EXPECT_EQ(source().fetch("_/bytes/1024/" + mode, 1024), std::string(1024, 'a')) << mode;
        const std::string over = "_/bytes/1025/" + mode;
        // An announced length is reported as announced; otherwise the count stops at limit + 1.
        EXPECT_EQ(failure(source(), over), tooLarge(over, 1025, 1024)) << mode;
        const std::string far = "_/bytes/3000000/" + mode;
        // With "length" the announced 3000000 is reported; the other modes stop counting at 1025.
        EXPECT_EQ(failure(source(), far), tooLarge(far, mode == "length" ? 3000000 : 1025, 1024)) << mode;
    }
    // A zero limit still accepts an empty body, and a single byte then fails with a count of 1.
    EXPECT_EQ(source().fetch("_/bytes/0", 0), "");
    EXPECT_EQ(failure(source(), "_/bytes/1", 0), tooLarge("_/bytes/1", 1, 0));

    // The announced length alone decides: the body is not waited for.
    EXPECT_EQ(failure(source(), "_/length/9000000/10"), tooLarge("_/length/9000000/10", 9000000, 1024));
    // A body shorter than announced is a broken transfer.
    EXPECT_EQ(failure(source(), "_/length/100/10"), unreachable(18));

    // Compressed bodies count with their decoded size.
    EXPECT_EQ(source().fetch("_/gzip/1024", 1024), std::string(1024, 'a'));
    // 5000 decoded bytes stop counting at 1025, the limit plus one, whatever the compressed size.
    EXPECT_EQ(failure(source(), "_/gzip/5000"), tooLarge("_/gzip/5000", 1025, 1024));
    // The request offers gzip, which lets the server send a compressed body.
    EXPECT_NE(server().requestsFor("/_/gzip/1024").at(0).header("accept-encoding").find("gzip"),
              std::string::npos);
}

TEST_F(HTTPRegistrySourceNetwork, TimesOutWhenTheServerFallsSilent) {
    // Each ends well before the whole-fetch limit of three times the time-out.
    for (std::string path : {"_/stall-head/20", "_/stall-body/20"}) {
        const auto start = Clock::now();
        // At 1.9 s the whole-fetch limit is 5.7 s, so ending under 5 s shows the idle time-out
        // ended the fetch; the message shows 1 whole second.
        EXPECT_EQ(failure(source(1.9), path), timedOut(1)) << path;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000)) << path;
    }

    // A stalled TLS handshake counts as well.
    const SilentListener silent;
    // A 1 s time-out against a port that accepts the connection but never answers the TLS
    // handshake.
    EXPECT_EQ(failure(HTTPRegistrySource(silent.baseURL(), 1, token, server().caFile()), "registry.json"),
              timedOut(1));
}

TEST_F(HTTPRegistrySourceNetwork, LimitsTheWholeFetchToThreeTimesTheTimeout) {
    // One byte every 0.25 s never trips the idle time-out, but 40 bytes take 10 s.
    const auto start = Clock::now();
    // The whole-fetch limit is 3 × 1.5 = 4.5 s, far below the 10 s the trickle needs; the 8 s
    // bound leaves slack.
    EXPECT_EQ(failure(source(1.5), "_/trickle/40/0.25"), timedOut(1));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

TEST_F(HTTPRegistrySourceNetwork, AnyBytesReceivedRestartTheIdleTimeOut) {
    using std::chrono::milliseconds;
    test::writeFile(root() / "paced.json", "{\"paced\": true}");
    const std::string base = server().baseURL();
    // The port is the text after the last colon of the base URL; the relay forwards to it.
    const int port = std::stoi(base.substr(base.rfind(':') + 1));

    // Pauses of 0.2 s, mostly within the TLS handshake: 1.6 s in all, longer than the time-out.
    {
        // Eight 200 ms pauses: bytes arrive between them, so none reaches the 1 s time-out, and
        // 1.6 s stays within the 3 s whole-fetch limit.
        const test::PacedRelay relay(port, 64, std::vector<milliseconds>(8, milliseconds(200)));
        const auto start = Clock::now();
        EXPECT_EQ(source(1, relay.baseURL()).fetch("paced.json", 1024), "{\"paced\": true}");
        // More than 1.5 s elapsed shows the relay really paused.
        EXPECT_GT(Clock::now() - start, milliseconds(1500));
    }
    // One pause longer than the time-out.
    {
        const test::PacedRelay relay(port, 64, {milliseconds(200), milliseconds(200), milliseconds(3000)});
        const auto start = Clock::now();
        // The 3 s pause exceeds the 1 s idle time-out; ending under 2.5 s shows the fetch did not
        // wait out the pause.
        EXPECT_EQ(failure(source(1, relay.baseURL()), "paced.json"), timedOut(1));
        EXPECT_LT(Clock::now() - start, milliseconds(2500));
    }
}

TEST_F(HTTPRegistrySourceNetwork, GivesAllRedirectHopsOneDeadline) {
    // Six answers 0.9 s apart pass no idle time-out, yet take longer than 4.5 s in all.
    const auto start = Clock::now();
    EXPECT_EQ(failure(source(1.5), "_/hops/5/0.9"), timedOut(1));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    // Two hops give three answers 0.5 s apart, about 1.5 s, inside the same 4.5 s limit.
    EXPECT_EQ(source(1.5).fetch("_/hops/2/0.5", 1024), "arrived");
}

TEST_F(HTTPRegistrySourceNetwork, CancellationFromAnotherThreadEndsAStalledFetchPromptly) {
    const SilentListener silent;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {silent.baseURL(), "registry.json"},     // the TLS handshake never completes
        {server().baseURL(), "_/stall-body/30"}, // the body stops half-way
    };
    for (const auto& [base, path] : cases) {
        CancellationToken cancellation;
        // A 60 s time-out leaves cancellation as the only way the fetch can end within the 5 s
        // bound below.
        HTTPRegistrySource stalled(base, 60, cancellation, server().caFile());
        // Cancels 400 ms in, while the fetch is blocked in the handshake or in the body.
        std::thread canceller([&cancellation] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            cancellation.cancel();
        });
        const auto start = Clock::now();
        EXPECT_THROW(stalled.fetch(path, 1024), Cancelled) << base;
        // Joined before the loop moves on, because the thread holds a reference to this
        // iteration's token.
        canceller.join();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << base;
    }
}

TEST_F(HTTPRegistrySourceNetwork, ChecksThePathAndCancellationBeforeAnyRequest) {
    try {
        // ".." breaks the path rules and is thrown as a RegistryError, not as a CLIError.
        source().fetch("a/../registry.json", 1024);
        ADD_FAILURE() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_EQ(error, RegistryError::unsafePath("a/../registry.json", "it contains \"..\""));
    }
    token.cancel();
    // With the token cancelled, a valid path throws Cancelled but an unsafe one still throws the
    // path error, so the path is checked first.
    EXPECT_THROW(source().fetch("_/bytes/1", 1024), Cancelled);
    EXPECT_THROW(source().fetch("/etc/passwd", 1024), RegistryError);
    // No request of any kind reached the server.
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(HTTPRegistrySourceNetwork, TrustsOnlyTheSystemStoreByDefault) {
    // Without the test CA file only the system trust store is used, and it does not know the
    // server's certificate.
    const HTTPRegistrySource untrusted(server().baseURL(), 10, token);
    EXPECT_EQ(failure(untrusted, "_/bytes/1"), unreachable(60));
    EXPECT_EQ(source().fetch("_/bytes/1", 1024), "a");
}

TEST_F(HTTPRegistrySourceNetwork, ReportsARefusedConnection) {
    // closedPort leaves a port with nothing listening on it, so the connection is refused at once.
    EXPECT_EQ(failure(source(10, "https://127.0.0.1:" + std::to_string(closedPort())), "registry.json"),
              unreachable(7));
}

TEST_F(HTTPRegistrySourceNetwork, IgnoresProxySettingsOfTheEnvironment) {
    // Every proxy variable points at a closed port, so the fetch would fail if any of them were
    // used.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(closedPort());
    const std::vector<std::string> names = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    for (const auto& name : names)
        setenv(name.c_str(), proxy.c_str(), 1);
    std::string body;
    EXPECT_NO_THROW(body = source().fetch("_/bytes/3", 1024));
    // EXPECT_NO_THROW does not abort the test, so the variables are unset before the body is
    // checked.
    for (const auto& name : names)
        unsetenv(name.c_str());
    EXPECT_EQ(body, "aaa");
}

} // namespace
} // namespace corvel
