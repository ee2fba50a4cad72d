#include "registry/RegistryPath.h"

#include <gtest/gtest.h>

#include "registry/RegistryError.h"

namespace corvel {
namespace {

// The reason validate() gives, or "" when the path passes.
std::string reasonFor(const std::string& path) {
    try {
        RegistryPath::validate(path);
        return "";
    } catch (const RegistryError& error) {
        EXPECT_EQ(error.kind(), RegistryError::Kind::unsafePath);
        EXPECT_EQ(error.first(), path);
        return error.second();
    }
}

TEST(RegistryPath, ReportsTheFirstRuleAPathBreaks) {
    std::string twelve = "a";
    for (int i = 0; i < 11; ++i) twelve += "/a";
    std::string threeByteLetters;
    for (int i = 0; i < 80; ++i) threeByteLetters += "\xe2\x82\xac"; // U+20AC, three bytes each
    const std::string outsideAlphabet = "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    const std::string spaceOrDot = "a component starts or ends with a space or dot";

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sources/Chat View/Bubble+Style_1.swift", ""},
        {"components/velin-button/1.0.0/manifest.json", ""},
        {std::string(240, 'a'), ""},
        {twelve, ""},
        {"", "it is empty"},
        {std::string(241, 'a'), "it is longer than 240 bytes"},
        {threeByteLetters, outsideAlphabet},
        {"/etc/passwd", "it is absolute"},
        {"~", "it is absolute"},
        {"~user/x", "it is absolute"},
        {"a~b", outsideAlphabet},
        {"C:\\x", "it contains a backslash"},
        {"C:/x", "it contains a colon"},
        {"a\tb", "it contains a control character"},
        {"a\x7f", "it contains a control character"},
        {"a\xc2\x85", outsideAlphabet},
        {twelve + "/a", "it is nested more than 12 levels"},
        {"a" + std::string(12, '/'), "it is nested more than 12 levels"},
        {"a//b", "it has an empty component"},
        {"a/b/", "it has an empty component"},
        {"./a", "it contains \".\""},
        {"a/../b", "it contains \"..\""},
        {".hidden/x", "a component starts with a dot"},
        {"a. /x", spaceOrDot},
        {"a/b.", spaceOrDot},
        {"a/ b", spaceOrDot},
        // A "/" carrying a combining mark is neither a leading slash nor a separator.
        {"/\xcc\x81" "a", outsideAlphabet},
        {"a/\xcc\x81" "b", outsideAlphabet},
    };
    for (const auto& [path, reason] : cases) EXPECT_EQ(reasonFor(path), reason) << path;
}

} // namespace
} // namespace corvel
