#include "client/StrictURL.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

struct Accepted {
    std::string text;
    std::string scheme;
    bool hasAuthority;
    std::optional<std::string> userInfo;
    std::string host;
    std::optional<std::string> port;
    std::string path;
};

TEST(StrictURL, SplitsWithoutRepairing) {
    const std::vector<Accepted> cases = {
        {"https://registry.example.com/r", "https", true, std::nullopt, "registry.example.com", std::nullopt,
         "/r"},
        {"HTTPS://Host", "HTTPS", true, std::nullopt, "Host", std::nullopt, ""},
        {"https://", "https", true, std::nullopt, "", std::nullopt, ""},
        {"https:///registry", "https", true, std::nullopt, "", std::nullopt, "/registry"},
        {"https:/host", "https", false, std::nullopt, "", std::nullopt, "/host"},
        {"https://@host", "https", true, "", "host", std::nullopt, ""},
        {"https://:@host", "https", true, ":", "host", std::nullopt, ""},
        {"https://a@b@host/x", "https", true, "a@b", "host", std::nullopt, "/x"},
        {"https://[::1]:8443/r", "https", true, std::nullopt, "[::1]", "8443", "/r"},
        {"https://host:/r", "https", true, std::nullopt, "host", "", "/r"},
        {"file:///x", "file", true, std::nullopt, "", std::nullopt, "/x"},
        {"https://h%2D1/a%20b%2f?q=%C3%A9#%41", "https", true, std::nullopt, "h%2D1", std::nullopt,
         "/a%20b%2f"},
    };
    for (const auto& c : cases) {
        const auto parts = StrictURL::parse(c.text);
        ASSERT_TRUE(parts) << c.text;
        EXPECT_EQ(parts->scheme, c.scheme) << c.text;
        EXPECT_EQ(parts->hasAuthority, c.hasAuthority) << c.text;
        EXPECT_EQ(parts->userInfo, c.userInfo) << c.text;
        EXPECT_EQ(parts->host, c.host) << c.text;
        EXPECT_EQ(parts->port, c.port) << c.text;
        EXPECT_EQ(parts->path, c.path) << c.text;
    }

    const auto full = StrictURL::parse("https://u:p@h:1/a/b?q=1/2#f?g");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->userInfo, "u:p");
    EXPECT_EQ(full->path, "/a/b");
    EXPECT_EQ(full->query, "q=1/2");
    EXPECT_EQ(full->fragment, "f?g");
}

TEST(StrictURL, RefusesWhatIsNotAUrl) {
    for (std::string text : {"",
                             "registry",
                             "://host",
                             "1https://host",
                             "https://a b/x",
                             "https://host:abc/",
                             "https://host:-1/",
                             "https://[::1/",
                             "https://[zz]/",
                             "https://[]/",
                             "https://h]/",
                             "https://[::1]x/",
                             "https://h/a]b",
                             "https://h/\x01",
                             "https://h/\x7f",
                             "https://h/\xc3\xa9",
                             "https://h/\t",
                             "https://h/\"",
                             "https://h/<",
                             "https://h/>",
                             "https://h/\\",
                             "https://h/^",
                             "https://h/`",
                             "https://h/{",
                             "https://h/|",
                             "https://h/}",
                             "https://h/%",
                             "https://h/a%2",
                             "https://h/%zz",
                             "https://h%g0/",
                             "https://u%@h/",
                             "https://h/?q=%x1",
                             "https://h/#%",
                             "https://h/?a[0]=1",
                             "https://h/#a]",
                             "https://h/#a#b"}) {
        EXPECT_FALSE(StrictURL::parse(text)) << text;
    }
}

TEST(StrictURL, ExtractsTheSchemeAsWritten) {
    EXPECT_EQ(StrictURL::scheme("HTTPS://x"), "HTTPS");
    EXPECT_EQ(StrictURL::scheme("git+ssh:x"), "git+ssh");
    EXPECT_FALSE(StrictURL::scheme("/relative/path"));
    EXPECT_FALSE(StrictURL::scheme("1a:x"));
    EXPECT_FALSE(StrictURL::scheme(":x"));
    EXPECT_TRUE(StrictURL::isHTTPS("https"));
    EXPECT_TRUE(StrictURL::isHTTPS("HtTpS"));
    EXPECT_FALSE(StrictURL::isHTTPS("http"));
    EXPECT_FALSE(StrictURL::isHTTPS("httpss"));
    EXPECT_FALSE(StrictURL::isHTTPS(""));
}

TEST(StrictURL, MasksOnlyThePassword) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://user:secret@host/x", "https://user:***@host/x"},
        {"https://user:se:cret@host", "https://user:***@host"},
        {"https://u:p@ss@host x", "https://u:***@host x"},
        {"https://:@host", "https://:***@host"},
        {"HTTP://u:p w@h/", "HTTP://u:***@h/"},
        {"https://user@host/x", "https://user@host/x"},
        {"https://host/a:b@c", "https://host/a:b@c"},
        {"https://host:8443/", "https://host:8443/"},
        {"u:p@host", "u:p@host"},
        {"https://", "https://"},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(StrictURL::maskingPassword(text), masked) << text;
}

} // namespace
} // namespace corvel
