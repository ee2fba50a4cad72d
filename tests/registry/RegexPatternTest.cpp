/*
 * Tests RegexPattern and RegexSearch, which steps through successive matches in a subject with
 * next(), reads them with group() and failed(), and can restart on another subject. The cases
 * cover left-to-right matching with empty matches, group numbering, whole-subject anchoring,
 * Unicode classes, invalid UTF-8, a search reaching its limit, a pattern that fails to compile,
 * and a long repetition.
 */
#include "registry/RegexPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

// Collects the full text of each match in turn; failed is read only after next() has returned
// false.
std::vector<std::string> matches(const RegexPattern& pattern, std::string_view subject,
                                 bool* failed = nullptr) {
    std::vector<std::string> out;
    RegexSearch search(pattern, subject);
    while (search.next())
        out.emplace_back(search.group(0));
    if (failed)
        *failed = search.failed();
    return out;
}

using Texts = std::vector<std::string>;

TEST(RegexPattern, FindsNonOverlappingMatchesLeftToRightAndMovesOnAfterAnEmptyOne) {
    // Empty matches at 0, 3 and 4 surround "xx" at 1: after an empty match the search moves on
    // instead of repeating it.
    EXPECT_EQ(matches(RegexPattern("x*"), "axxb"), (Texts{"", "xx", "", ""}));
    // Matches do not overlap, so the fifth a is left over.
    EXPECT_EQ(matches(RegexPattern("aa"), "aaaaa"), (Texts{"aa", "aa"}));
    EXPECT_EQ(matches(RegexPattern("a"), ""), Texts{});
    // The b inside "ab" is not at a line start.
    EXPECT_EQ(matches(RegexPattern("(?m)^b"), "b\nab\nb"), (Texts{"b", "b"}));
}

TEST(RegexPattern, GroupsAreNumberedByTheirOpeningAndEmptyWhenUnset) {
    const RegexPattern pattern("(a)(?:(x)|(b))");
    RegexSearch search(pattern, "zab");
    ASSERT_TRUE(search.next());
    EXPECT_EQ(search.group(1), "a");
    EXPECT_EQ(search.group(2), "");
    EXPECT_EQ(search.group(3), "b");
    // A group number past the last group also gives an empty string.
    EXPECT_EQ(search.group(9), "");
    EXPECT_FALSE(search.next());
    EXPECT_FALSE(search.failed());
}

TEST(RegexPattern, WholeSubjectAnchoringAndRestart) {
    const RegexPattern pattern("a+b?", RegexPattern::Anchoring::wholeSubject);
    RegexSearch search(pattern, "aab");
    EXPECT_TRUE(search.next());
    EXPECT_FALSE(search.next());
    for (std::string_view subject : {"xaab", "aabx", "aa\n", ""}) {
        search.restart(subject);
        // Whole-subject anchoring refuses extra text on either side, a trailing line feed and the
        // empty subject.
        EXPECT_FALSE(search.next()) << subject;
    }
    // restart makes a finished search usable again.
    search.restart("a");
    EXPECT_TRUE(search.next());
}

TEST(RegexPattern, UnicodeClassesAndLineFeedLines) {
    // \s takes any white space, \w letters of any script; [A-Z] stays ASCII.
    EXPECT_EQ(matches(RegexPattern(R"(\s+)"), "a \u00a0\u2028\u3000\tb"), Texts{" \u00a0\u2028\u3000\t"});
    EXPECT_EQ(matches(RegexPattern(R"(\w+)"), "caf\u00e9 \u6f22\u5b57"),
              (Texts{"caf\u00e9", "\u6f22\u5b57"}));
    EXPECT_EQ(matches(RegexPattern("[A-Z]+"), "\u00c9AB"), Texts{"AB"});
    // Only a line feed ends a line; a carriage return is an ordinary scalar.
    EXPECT_EQ(matches(RegexPattern("(?m)^x"), "x\rx\nx"), (Texts{"x", "x"}));
}

TEST(RegexPattern, InvalidUTF8NeverMatchesAndIsNoError) {
    bool failed = true;
    // Each invalid sequence splits the word run and is skipped without setting failed.
    EXPECT_EQ(matches(RegexPattern(R"(\w+)"),
                      "ab\xff"
                      "cd\xed\xa0\x80"
                      "e\xc3",
                      &failed),
              (Texts{"ab", "cd", "e"}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(matches(RegexPattern("."), "\xfe"), Texts{});
}

TEST(RegexPattern, ASearchThatReachesItsLimitEndsKeepingWhatItFound) {
    // Exponential backtracking after one quick match.
    const std::string subject = "ab " + std::string(40, 'a') + "c";
    bool failed = false;
    // ab is found at once; the next attempt backtracks exponentially over the 40 a's before the c
    // and stops at the search limit.
    EXPECT_EQ(matches(RegexPattern("(?:a+)+b|(?:a+)+$"), subject, &failed), Texts{"ab"});
    EXPECT_TRUE(failed);
}

TEST(RegexPattern, APatternThatDoesNotCompileIsAFaultOfTheProgram) {
    EXPECT_THROW(RegexPattern("(a"), std::logic_error);
}

TEST(RegexPattern, RepeatsAcrossAMebibyteOfWhiteSpace) {
    const std::string subject = "import" + std::string(1 << 20, ' ') + "\n\t Foundation";
    const RegexPattern pattern(R"(import\s+(\w+))");
    RegexSearch search(pattern, subject);
    ASSERT_TRUE(search.next());
    // \s+ spans the mebibyte of spaces plus the line feed, tab and space, and group 1 captures the
    // word after them.
    EXPECT_EQ(search.group(1), "Foundation");
}

} // namespace
} // namespace corvel
