/*
 * Tests RegistryPath's rules for package identifiers and for relative file paths, including paths
 * taken one at a time and as a set. `validate` throws `unsafePath` with the path unchanged and the
 * reason for the first rule it breaks, so the order of the rules is part of the contract.
 * `modelReason` restates those rules plainly over grapheme clusters and scalars, and a random test
 * holds the real rules to it. `validateSet` adds collisions between paths, compared through
 * `collisionKey`, and `components` splits a path at its slashes.
 */
#include "registry/RegistryPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "base/UnicodeText.h"
#include "registry/RegistryError.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// What `validate` throws for the path.
std::optional<RegistryError> refusalOf(const std::string& path) {
    return thrown<RegistryError>([&] { RegistryPath::validate(path); });
}

// The unsafe-path error that carries the path unchanged with `reason`, or
// nothing for a safe path.
std::optional<RegistryError> unsafe(const std::string& path, const std::optional<std::string>& reason) {
    // No reason means the path is safe, so no error is expected.
    if (!reason)
        return std::nullopt;
    return RegistryError::unsafePath(path, *reason);
}

// The cases accept only lowercase ASCII letters and digits, with single hyphens between them, from
// 1 to 64 characters. Uppercase, underscores, spaces, non-ASCII, newlines and NUL are all refused.
TEST(RegistryPath, Identifiers) {
    const std::pair<std::string, bool> cases[] = {
        {"velin-button", true},
        {"a", true},
        {"a1-b2", true},
        {std::string(64, 'a'), true},
        {"0", true},
        {"", false},
        {std::string(65, 'a'), false},
        {"-a", false},
        {"a-", false},
        {"a--b", false},
        {"-", false},
        {"Velin", false},
        {"velin_button", false},
        {"velin button", false},
        {"caf\u00e9", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RegistryPath::isValidIdentifier(text), valid);
        if (valid) {
            EXPECT_NO_THROW(RegistryPath::validateIdentifier(text));
        } else {
            try {
                RegistryPath::validateIdentifier(text);
                ADD_FAILURE() << "accepted";
            } catch (const RegistryError& e) {
                // The error carries the identifier exactly as given.
                EXPECT_EQ(e, RegistryError::invalidIdentifier(text));
            }
        }
    }
}

// The rules run in this order: empty, over 240 bytes, absolute, backslash, control character,
// colon, more than 12 components. After that each component is checked in turn for being empty,
// "." or "..", starting with a dot, a space or dot at either end, and then the allowed alphabet.
// "€" is 3 bytes, so 80 of them make 240 bytes and reach the alphabet rule, while 81 make 243
// bytes. "a" followed by 12 slashes makes 13 components, while 11 slashes make 12 components and
// the second one is empty.
TEST(RegistryPath, FirstBrokenRuleGivesTheReason) {
    const std::string absolute = "it is absolute", backslash = "it contains a backslash",
                      control = "it contains a control character", colon = "it contains a colon",
                      nested = "it is nested more than 12 levels", empty = "it has an empty component",
                      dot = "a component starts with a dot",
                      edge = "a component starts or ends with a space or dot",
                      alphabet = "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Sources/Chat View/Bubble+Style_1.swift", std::nullopt},
        {"a", std::nullopt},
        {"a.b/c..d/e f", std::nullopt},
        {"", "it is empty"},
        // Length counts UTF-8 bytes and comes before every other rule.
        {std::string(240, 'a'), std::nullopt},
        {std::string(241, 'a'), "it is longer than 240 bytes"},
        {"/" + std::string(240, 'a'), "it is longer than 240 bytes"},
        {repeat("\u20ac", 80), alphabet},
        {repeat("\u20ac", 81), "it is longer than 240 bytes"},
        {"/a", absolute},
        {"~", absolute},
        {"~user/x", absolute},
        {"a~", alphabet},
        {"//", absolute},
        // A slash with a combining mark is one character: neither absolute nor a separator.
        {"/\u0301x", alphabet},
        {"a" + repeat("/\u0301", 12), alphabet},
        {"\u0600/a", alphabet},
        {"C:\\x", backslash},
        {"C:/x", colon},
        {"a\\b/../c", backslash},
        {"a\tb", control},
        {"a\r\nb", control},
        {"a\x7f", control},
        {std::string("a\0b", 3), control},
        {"a:\tb", control},
        {"a\u0085b", alphabet},
        {"a\u009fb", alphabet},
        // Twelve pieces pass the count; thirteen fail it even when pieces are empty.
        {repeat("a/", 11) + "a", std::nullopt},
        {repeat("a/", 12) + "a", nested},
        {"a" + std::string(12, '/'), nested},
        {"a" + std::string(11, '/'), empty},
        {repeat("../", 13), nested},
        {"a//b", empty},
        {"a/b/", empty},
        {"./a", "it contains \".\""},
        {"a/../b", "it contains \"..\""},
        {"a/..", "it contains \"..\""},
        {"...", dot},
        {".hidden/x", dot},
        {". ", dot},
        {"a. ", edge},
        {"a/b.", edge},
        {"a/ b", edge},
        {"a /b", edge},
        {".\u0301/x", alphabet},
        {"a\u0301", alphabet},
        {std::string("a\xff", 2), alphabet},
        {std::string("ok/\xc3", 4), alphabet},
        // Pieces are examined one after the other, every rule on each.
        {"caf\u00e9//x", alphabet},
        {"a/b c./d\u00e9", edge},
        {"x/./..", "it contains \".\""},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_EQ(refusalOf(path), unsafe(path, reason));
    }
}

// The path rules written plainly over the grapheme clusters of the whole path
// and the scalars of each character, with no shortcut for ASCII: the model the
// real rules must agree with on every input.
std::optional<std::string> modelReason(const std::string& path) {
    // The allowed alphabet: ASCII letters, digits, and + - _ . and space.
    const auto isAllowed = [](char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
               c == U'+' || c == U'-' || c == U'_' || c == U'.' || c == U' ';
    };
    if (path.empty())
        return "it is empty";
    if (path.size() > 240)
        return "it is longer than 240 bytes";
    // Grapheme clusters, so "/" followed by a combining mark is one character that is neither a
    // slash nor absolute.
    const auto characters = UnicodeText::characters(path);
    // `front()` is reached only for a non-empty path, after the empty check returns.
    if (characters.front() == "/" || characters.front() == "~")
        return "it is absolute";
    if (path.find('\\') != std::string::npos)
        return "it contains a backslash";
    // Controls are checked over every scalar of the whole path, so "\r\n" is caught even though it
    // forms one cluster. U+0085 is above this range and falls to the alphabet rule instead.
    for (const char32_t c : UnicodeText::scalars(path))
        if (c < 0x20 || c == 0x7F)
            return "it contains a control character";
    if (path.find(':') != std::string::npos)
        return "it contains a colon";
    // Splitting starts with one empty piece and opens a new one at each cluster that is exactly
    // "/". A trailing slash therefore leaves an empty last piece, and "../" repeated 13 times
    // gives 14 pieces.
    std::vector<std::vector<std::string>> pieces(1);
    for (const auto& character : characters) {
        if (character == "/")
            pieces.emplace_back();
        else
            pieces.back().push_back(character);
    }
    if (pieces.size() > 12)
        return "it is nested more than 12 levels";
    for (const auto& piece : pieces) {
        if (piece.empty())
            return "it has an empty component";
        // A piece is "." only when it is a single cluster. A dot carrying a combining mark is a
        // different cluster, so it passes these checks and fails the alphabet.
        if (piece == std::vector<std::string>{"."})
            return "it contains \".\"";
        if (piece == std::vector<std::string>{".", "."})
            return "it contains \"..\"";
        if (piece.front() == ".")
            return "a component starts with a dot";
        if (piece.back() == "." || piece.back() == " " || piece.front() == " ")
            return "a component starts or ends with a space or dot";
        // Each scalar of each cluster is tested, so a combining mark is refused even after an
        // allowed base letter.
        for (const auto& character : piece)
            for (const char32_t c : UnicodeText::scalars(character))
                if (!isAllowed(c))
                    return "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    }
    return std::nullopt;
}

// Random paths built from the pieces that matter to some rule, ASCII alone
// (which takes the shortcut without segmentation) and mixed with other text.
TEST(RegistryPath, AgreesWithThePlainRulesOnRandomPaths) {
    // "." and "/" appear twice to make dots and slashes, the pieces most rules depend on, more
    // frequent.
    const std::vector<std::string> common = {"a", "Z", "0", "+", "-",  "_", ".",
                                             ".", " ", "/", "/", "..", "ab"};
    const std::vector<std::string> rare = {"~", "\\", ":", "\r", "\n", "\r\n", "\t", "\x7f", "*", "//"};
    const std::vector<std::string> other = {"\u00e9",  "e\u0301",    "/\u0301", ".\u0301",
                                            " \u0301", "\u20ac",     "\u0085",  "\xff",
                                            "\xc3",    "\U0001F44D", "\u0600",  "\r\u0301"};
    // A fixed seed makes the 6000 paths the same on every run.
    std::mt19937 random(20261216);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 6000; ++round) {
        // Every third round may mix in non-ASCII and invalid bytes, while the other rounds stay
        // ASCII-only.
        const bool mixed = round % 3 == 2;
        std::string path;
        // Every 50th round builds 200 pieces, enough bytes to reach the length rule. The other
        // rounds use 0 to 23 pieces.
        const std::size_t pieces = round % 50 == 0 ? 200 : random() % 24;
        for (std::size_t i = 0; i < pieces; ++i) {
            const auto choice = random() % 32;
            // One pick in 32 is rare. In mixed rounds picks 1 to 3 come from the non-ASCII set,
            // and the rest are common.
            path += choice == 0 ? pick(rare) : mixed && choice < 4 ? pick(other) : pick(common);
        }
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_EQ(refusalOf(path), unsafe(path, modelReason(path)));
    }
}

// The message drops control characters from the quoted path, so "a\tb" is shown as "ab". The error
// value itself keeps the path unchanged.
TEST(RegistryPath, MessageQuotesTheCleanedPath) {
    try {
        RegistryPath::validate("a\tb");
        FAIL();
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.description(), "Unsafe path \"ab\": it contains a control character.");
    }
}

// Each path is checked on its own, and then against the others by collision key. Two paths collide
// when their keys are equal, or when one is an earlier component prefix of another, as for a file
// and a directory. A case collision names the two paths in list order, and a file-versus-directory
// collision names the shorter path first, e.g. ("A", "a/b.swift"). "a/b" and "a/bc" do not
// conflict, since a prefix counts only at a slash. An empty set passes.
TEST(RegistryPath, PathSets) {
    using Paths = std::vector<std::string>;
    const std::pair<Paths, std::optional<RegistryError>> cases[] = {
        {{}, std::nullopt},
        {{"a/b", "a/bc", "a/b.swift", "ab"}, std::nullopt},
        {{"Sources/A.swift", "sources/a.swift"},
         RegistryError::pathCollision("Sources/A.swift", "sources/a.swift")},
        {{"a/b.swift", "A"}, RegistryError::pathCollision("A", "a/b.swift")},
        {{"x", "a/b/c", "A/B"}, RegistryError::pathCollision("A/B", "a/b/c")},
        {{"a/b", "a/b"}, RegistryError::pathCollision("a/b", "a/b")},
        // The first failure in list order wins, and case collisions come before
        // file-versus-directory conflicts.
        {{"A.swift", "a.swift", "../x"}, RegistryError::pathCollision("A.swift", "a.swift")},
        {{"x", "../y", "X"}, RegistryError::unsafePath("../y", "it contains \"..\"")},
        {{"a", "a/b", "A/b"}, RegistryError::pathCollision("a/b", "A/b")},
        {{"a/b/c", "a/b/c/d/e", "a"}, RegistryError::pathCollision("a", "a/b/c")},
        {{"p/q/r", "x/y", "p/q"}, RegistryError::pathCollision("p/q", "p/q/r")},
    };
    for (const auto& [paths, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(paths));
        try {
            RegistryPath::validateSet(paths);
            EXPECT_FALSE(expected.has_value()) << "accepted";
        } catch (const RegistryError& e) {
            ASSERT_TRUE(expected.has_value()) << e.description();
            EXPECT_EQ(e, *expected) << e.description();
        }
    }
}

// Each scalar is lowercased alone: "İ" (U+0130) becomes "i" plus U+0307, and capital sigma always
// becomes σ, with no context rule for the end of a word. Slashes, digits and punctuation are left
// as they are.
TEST(RegistryPath, CollisionKeyLowerCasesEveryScalarOnItsOwn) {
    EXPECT_EQ(RegistryPath::collisionKey("Sources/Chat View/A+B_1.Swift"), "sources/chat view/a+b_1.swift");
    EXPECT_EQ(RegistryPath::collisionKey("\u00c0B"), "\u00e0b");
    EXPECT_EQ(RegistryPath::collisionKey("\u0130"), "i\u0307");
    // No final-sigma rule: every capital sigma becomes a plain small sigma.
    EXPECT_EQ(RegistryPath::collisionKey("\u03a3\u0391\u03a3"), "\u03c3\u03b1\u03c3");
}

// The path is split at each slash into its components, and a path without a slash stays as one
// component.
TEST(RegistryPath, Components) {
    EXPECT_EQ(RegistryPath::components("Sources/Chat View/x.swift"),
              (std::vector<std::string>{"Sources", "Chat View", "x.swift"}));
    EXPECT_EQ(RegistryPath::components("a"), (std::vector<std::string>{"a"}));
}

} // namespace
} // namespace corvel
