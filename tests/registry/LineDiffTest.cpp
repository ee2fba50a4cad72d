/*
 * Tests LineDiff::unified, which writes a unified diff of two texts under two labels with a given
 * number of context lines. Lines split at line feeds, a carriage return directly before a line
 * feed goes, invalid bytes are repaired, and canonically equivalent lines compare equal; context
 * rows show the old text's bytes. Hand-written vectors fix the exact output, and random and longer
 * texts must match the literal algorithm in ReferenceDiff byte for byte.
 */
#include "registry/LineDiff.h"

#include "registry/ReferenceDiff.h"

#include <gtest/gtest.h>

#include <random>

namespace corvel {
namespace {

// Context defaults to 3, and the labels to old and new.
std::string diff(std::string_view a, std::string_view b, int context = 3) {
    return LineDiff::unified(a, b, "old", "new", context);
}

// Every line gets a line feed, the last one included.
std::string lines(std::initializer_list<std::string_view> list) {
    std::string out;
    for (std::string_view line : list) {
        out += line;
        out += '\n';
    }
    return out;
}

// Each pair differs only in ways the comparison ignores, so the output is empty, with no header
// lines either.
TEST(LineDiff, EqualLineListsGiveTheEmptyText) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"a\nb\n", "a\nb\n"},
        {"a\nb", "a\nb\n"},              // final line feed
        {"a\r\nb\r\n", "a\nb"},          // CR LF
        {"caf\u00e9\n", "cafe\u0301\n"}, // canonically equivalent
        {"a\xff\n", "a\xef\xbf\xbd\n"},  // repaired before comparing
    };
    for (const auto& [a, b] : cases)
        EXPECT_EQ(diff(a, b), "") << a << " / " << b;
}

TEST(LineDiff, Vectors) {
    struct Case {
        std::string a, b, want;
    };
    const Case cases[] = {
        {"", "x", "@@ -0,0 +1,1 @@\n+x\n"},
        {"x\n", "", "@@ -1,1 +0,0 @@\n-x\n"},
        {lines({"a", "b", "c"}), lines({"a", "B", "c"}), "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {lines({"a", "b"}), lines({"x", "y"}), "@@ -1,2 +1,2 @@\n-a\n-b\n+x\n+y\n"},
        // The tie-break of the search decides among shortest scripts.
        {lines({"a", "b"}), lines({"b", "a"}), "@@ -1,2 +1,2 @@\n-a\n b\n+a\n"},
        {lines({"x", "a"}), lines({"a", "y", "a"}), "@@ -1,2 +1,3 @@\n-x\n a\n+y\n+a\n"},
        {lines({"a", "b", "c", "a", "b", "b", "a"}), lines({"c", "b", "a", "b", "a", "c"}),
         "@@ -1,7 +1,6 @@\n-a\n-b\n c\n+b\n a\n b\n-b\n a\n+c\n"},
        // First and last line, context cut at the ends.
        {lines({"A", "b", "c", "d", "e"}), lines({"X", "b", "c", "d", "e"}),
         "@@ -1,4 +1,4 @@\n-A\n+X\n b\n c\n d\n"},
        {lines({"a", "b", "c", "d", "E"}), lines({"a", "b", "c", "d", "X"}),
         "@@ -2,4 +2,4 @@\n b\n c\n d\n-E\n+X\n"},
        // Two final line feeds make a last empty line.
        {"a\n\n", "a\n", "@@ -1,2 +1,1 @@\n a\n-\n"},
        // Only a CR directly before an LF goes.
        {"\r\r\n", "\r\n", "@@ -1,1 +1,1 @@\n-\r\n+\n"},
        {"a\r\n", "a\r", "@@ -1,1 +1,1 @@\n-a\n+a\r\n"},
        // Context rows show the old line's bytes.
        {"e\u0301\nx\n", "\u00e9\ny\n", "@@ -1,2 +1,2 @@\n e\u0301\n-x\n+y\n"},
        // Invalid bytes are shown repaired.
        {"\xff\n", "b\n", "@@ -1,1 +1,1 @@\n-\xef\xbf\xbd\n+b\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diff(c.a, c.b), "--- old\n+++ new\n" + c.want) << c.a << " / " << c.b;
}

TEST(LineDiff, LabelsAreVerbatim) {
    EXPECT_EQ(LineDiff::unified("a", "b", "", "", 3), "--- \n+++ \n@@ -1,1 +1,1 @@\n-a\n+b\n");
    EXPECT_EQ(LineDiff::unified("a", "b", "registry/x y (1.0.0)", "l\u00e9", 3),
              "--- registry/x y (1.0.0)\n+++ l\u00e9\n@@ -1,1 +1,1 @@\n-a\n+b\n");
}

// Two changed lines with `gap` common lines between them and 4 around.
std::pair<std::string, std::string> twoChanges(int gap) {
    std::string a = "1\n2\n3\n4\nA\n", b = "1\n2\n3\n4\nX\n";
    for (int i = 0; i < gap; ++i) {
        const std::string line = std::string("g").append(std::to_string(i)).append("\n");
        a += line;
        b += line;
    }
    a += "B\n5\n6\n7\n8\n";
    b += "Y\n5\n6\n7\n8\n";
    return {a, b};
}

TEST(LineDiff, HunksJoinAcrossAtMostTwiceTheContext) {
    const auto [a6, b6] = twoChanges(6);
    EXPECT_EQ(diff(a6, b6),
              "--- old\n+++ new\n@@ -2,14 +2,14 @@\n 2\n 3\n 4\n-A\n+X\n g0\n g1\n g2\n g3\n g4\n g5\n"
              "-B\n+Y\n 5\n 6\n 7\n");
    const auto [a7, b7] = twoChanges(7);
    EXPECT_EQ(diff(a7, b7), "--- old\n+++ new\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-A\n+X\n g0\n g1\n g2\n"
                            "@@ -10,7 +10,7 @@\n g4\n g5\n g6\n-B\n+Y\n 5\n 6\n 7\n");
    // Context 0, and a negative one taken as 0.
    const std::string bare = "--- old\n+++ new\n@@ -5,1 +5,1 @@\n-A\n+X\n@@ -13,1 +13,1 @@\n-B\n+Y\n";
    EXPECT_EQ(diff(a7, b7, 0), bare);
    // A negative context gives the same output as 0.
    EXPECT_EQ(diff(a7, b7, -5), bare);
    // Adjacent changes with context 0 still share a hunk.
    EXPECT_EQ(diff("a\nb\nc\n", "a\nc\n", 0), "--- old\n+++ new\n@@ -2,1 +1,0 @@\n-b\n");
}

// Lines come from a small pool with an empty line, a composed and a decomposed accented e, and a
// line ending in a lone carriage return. Separators are sometimes CR LF, and the final line feed
// is optional.
std::string randomText(std::mt19937& rng) {
    static const char* const kLines[] = {"a", "b", "c", "", "\u00e9", "e\u0301", "a\r", "b"};
    const int count = std::uniform_int_distribution<int>(0, 12)(rng);
    const bool crlf = rng() % 4 == 0;
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += crlf && rng() % 2 ? "\r\n" : "\n";
        out += kLines[rng() % std::size(kLines)];
    }
    if (count && rng() % 2)
        out += "\n";
    return out;
}

TEST(LineDiff, MatchesTheLiteralAlgorithmOnRandomTexts) {
    std::mt19937 rng(3);
    const int contexts[] = {0, 1, 3};
    // One round in four appends b to a and one prepends it, giving long common runs with changes
    // at one end.
    for (int round = 0; round < 4000; ++round) {
        std::string a = randomText(rng), b = randomText(rng);
        if (round % 4 == 0)
            b = a + b;
        if (round % 4 == 1)
            b = b + a;
        const int c = contexts[round % 3];
        // The whole output, headers included, must equal the literal algorithm's output for the
        // same context.
        ASSERT_EQ(diff(a, b, c), test::referenceUnified(a, b, "old", "new", c)) << "round " << round << "\n"
                                                                                << a << "\n----\n"
                                                                                << b;
    }
}

// Blank lines every 9th and braces every 7th repeat often. A roll of 0 drops a line from a, 1
// drops it from b, 2 changes it in b and 3 adds a brace to b, so about 4 in 100 lines differ.
TEST(LineDiff, MatchesTheLiteralAlgorithmOnALongerFile) {
    std::mt19937 rng(5);
    std::string a, b;
    for (int i = 0; i < 2000; ++i) {
        const std::string line = i % 9 == 0 ? "" : i % 7 == 0 ? "}" : "line " + std::to_string(i);
        const unsigned roll = rng() % 100;
        if (roll != 0)
            a += line + "\n";
        if (roll != 1)
            b += (roll == 2 ? "changed " + line : line) + "\n";
        if (roll == 3)
            b += "}\n";
    }
    EXPECT_EQ(diff(a, b), test::referenceUnified(a, b, "old", "new", 3));
}

} // namespace
} // namespace corvel
