/*
 * Checks HTTPRegistrySource without any network traffic: which base addresses the constructor
 * accepts, how it reports its base, identity and time-out, and how addressOf places a registry
 * path below the base. Every refused base raises the same insecure_registry usage error. The
 * redirect rules in HTTPSOnlyRedirects are checked on their own: which statuses count as
 * redirects, how a target is resolved against the current address, and that only an absolute https
 * address is followed.
 */
#include "client/HTTPRegistrySource.h"

#include <gtest/gtest.h>

#include "cli/CLIError.h"
#include "client/HTTPSOnlyRedirects.h"

namespace corvel {
namespace {

// The single error for every refused base, whatever the reason.
const CLIError insecure("insecure_registry",
                        "The registry must be an https:// URL without credentials, or a local directory.",
                        std::nullopt, std::nullopt, ExitCode::usage);

TEST(HTTPRegistrySource, RefusesAnythingButAPlainHttpsAddress) {
    CancellationToken token;
    // Refused: other schemes, any user or password part even when empty, no host, a broken scheme
    // separator, no scheme, a space in the host, a non-numeric port and the empty string.
    for (std::string base :
         {"http://host/r", "ftp://host/r", "file:///r", "https://user@host/r", "https://user:pw@host/r",
          "https://@host/r", "https://:@host/r", "https://:pw@host", "https://", "https:///registry",
          "https:/host/r", "host/r", "https://a b/r", "https://host:abc/r", ""}) {
        try {
            // Construction alone must throw; no fetch is needed.
            HTTPRegistrySource source(base, 20, token);
            ADD_FAILURE() << "accepted " << base;
        } catch (const CLIError& error) {
            EXPECT_EQ(error, insecure) << base;
        }
    }
}

TEST(HTTPRegistrySource, KeepsTheAddressAsGivenAndNamesItWithoutTrailingSlashes) {
    CancellationToken token;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://registry.example.com/r", "https://registry.example.com/r"},
        {"https://registry.example.com/r/", "https://registry.example.com/r"},
        {"https://registry.example.com/r//", "https://registry.example.com/r"},
        {"HTTPS://Registry.Example.com:8443/R/", "HTTPS://Registry.Example.com:8443/R"},
        {"https://[::1]/", "https://[::1]"},
    };
    for (const auto& [base, identity] : cases) {
        const HTTPRegistrySource source(base, 7.5, token);
        EXPECT_EQ(source.baseURL(), base);
        // identity drops trailing slashes but keeps the case of scheme, host and path, while
        // baseURL keeps the text exactly as given.
        EXPECT_EQ(source.identity(), identity);
        EXPECT_EQ(source.timeout(), 7.5);
    }
}

TEST(HTTPRegistrySource, AppendsEachPathPieceBelowTheBase) {
    CancellationToken token;
    const std::string manifest = "components/velin-button/1.0.0/manifest.json";
    // One, two or no trailing slashes on the base all give a single separator before the path.
    for (std::string base : {"https://h/registry", "https://h/registry/", "https://h/registry//"})
        EXPECT_EQ(HTTPRegistrySource(base, 20, token).addressOf(manifest),
                  "https://h/registry/components/velin-button/1.0.0/manifest.json")
            << base;
    EXPECT_EQ(HTTPRegistrySource("https://h", 20, token).addressOf("registry.json"),
              "https://h/registry.json");
    // The base's query and fragment move behind the appended path, and the space in the path is
    // percent-encoded.
    EXPECT_EQ(HTTPRegistrySource("https://h/r?x=1#top", 20, token).addressOf("Sources/Chat View/A+B_1.swift"),
              "https://h/r/Sources/Chat%20View/A+B_1.swift?x=1#top");
}

TEST(HTTPSOnlyRedirects, FollowsOnlyHttps) {
    EXPECT_TRUE(HTTPSOnlyRedirects::followRedirect("https://other.example/x"));
    EXPECT_TRUE(HTTPSOnlyRedirects::followRedirect("HTTPS://other.example/x"));
    EXPECT_FALSE(HTTPSOnlyRedirects::followRedirect("http://other.example/x"));
    EXPECT_FALSE(HTTPSOnlyRedirects::followRedirect("ftp://other.example/x"));
    // A relative target is refused here, so only an address already resolved to absolute https can
    // pass.
    EXPECT_FALSE(HTTPSOnlyRedirects::followRedirect("/relative"));

    EXPECT_EQ(HTTPSOnlyRedirects::resolve("https://h:1/a/b/c.json", "../d.json"), "https://h:1/a/d.json");
    // A scheme-relative target takes https from the base.
    EXPECT_EQ(HTTPSOnlyRedirects::resolve("https://h/a", "//other/x"), "https://other/x");
    // resolve keeps an absolute http target as it is, leaving the refusal to followRedirect.
    EXPECT_EQ(HTTPSOnlyRedirects::resolve("https://h/a", "http://other/x"), "http://other/x");
    for (long status : {301L, 302L, 303L, 307L, 308L})
        EXPECT_TRUE(HTTPSOnlyRedirects::isRedirectStatus(status));
    // 300, 304, 305 and 306 are not followed, nor are ordinary answers.
    for (long status : {300L, 304L, 305L, 306L, 200L, 404L})
        EXPECT_FALSE(HTTPSOnlyRedirects::isRedirectStatus(status));
}

} // namespace
} // namespace corvel
