/*
 * Tests SemanticVersion: parsing text into major, minor, patch and prerelease identifiers,
 * printing it back with description, precedence comparison, equality and hashing. Parsing either
 * yields fields that print back as the same text or throws invalidVersion with the whole input.
 * Comparison uses the core numbers first, then the prerelease identifiers. Equality compares the
 * identifier texts, so two versions of equal precedence can still be unequal.
 */
#include "registry/SemanticVersion.h"

#include "support/ThrownError.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace corvel {

// Lets gtest print versions as their text in failure messages and traces.
void PrintTo(const SemanticVersion& version, std::ostream* out) {
    *out << version.description();
}

namespace {

// Shorthand for parsing text; it throws on invalid input, as the SemanticVersion constructor does.
SemanticVersion v(std::string_view text) {
    return SemanticVersion(text);
}

TEST(SemanticVersion, ParsesFieldsAndPrintsTheTextBack) {
    struct Case {
        const char* text;
        int64_t major, minor, patch;
        std::vector<std::string> prerelease;
    };
    // Leading zeros are accepted in prerelease identifiers ("01", "00"), unlike in core numbers.
    // 999999999 is the largest core number accepted, since 1000000000 is refused.
    const Case cases[] = {
        {"0.0.0", 0, 0, 0, {}},
        {"1.2.3", 1, 2, 3, {}},
        {"999999999.0.0", 999999999, 0, 0, {}},
        {"10.20.30", 10, 20, 30, {}},
        {"1.0.0-alpha", 1, 0, 0, {"alpha"}},
        {"1.0.0-alpha.1", 1, 0, 0, {"alpha", "1"}},
        {"1.0.0-0.3.7", 1, 0, 0, {"0", "3", "7"}},
        {"1.0.0-x7.z92", 1, 0, 0, {"x7", "z92"}},
        {"1.0.0-01", 1, 0, 0, {"01"}},
        {"1.0.0-RC.00", 1, 0, 0, {"RC", "00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SemanticVersion parsed(c.text);
        EXPECT_EQ(parsed, SemanticVersion(c.major, c.minor, c.patch, c.prerelease));
        EXPECT_EQ(parsed.description(), c.text);
    }
    // The longest text admitted: 64 bytes.
    const std::string longest = "1.0.0-" + std::string(58, 'a');
    EXPECT_EQ(v(longest).description(), longest);
}

TEST(SemanticVersion, RefusesWithTheWholeInputAsPayload) {
    // The refusals cover missing or extra parts, leading zeros and ten-digit core numbers, empty
    // identifiers, hyphens inside an identifier, build metadata, non-ASCII or underscore
    // characters, signs, surrounding white space, 65 bytes, and an embedded NUL in a 9-byte
    // string.
    const std::string cases[] = {
        "",
        "1.2",
        "1.2.3.4",
        "01.2.3",
        "1.02.3",
        "1.2.03",
        "1000000000.0.0",
        "1..3",
        ".1.2",
        "1.2.",
        "V1.2.3",
        " 1.2.3",
        "1.2.3 ",
        "1.2.3\n",
        "1.2.3-",
        "1.2.3-alpha.",
        "1.2.3-.alpha",
        "1.2.3-alpha..1",
        "1.2.3-alpha-1",
        "1.2.3+build",
        "1.2.3-rc.1+build",
        "1.2.3-\u00e9",
        "1.2.3-a_b",
        "-1.2.3",
        "+1.2.3",
        "1.-2.3",
        "1.2.3-" + std::string(59, 'a'), // 65 bytes
        std::string("1.2.3-a\0b", 9),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrown<RegistryError>([&] { v(text); }), RegistryError::invalidVersion(text));
    }
}

TEST(SemanticVersion, PrecedenceChainIsStrictlyAscending) {
    const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                           "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                           "1.1.0",       "2.0.0",         "10.0.0"};
    const std::size_t n = std::size(chain);
    // Every ordered pair is compared, including a version with itself, and each operator must
    // agree with the list positions.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            SCOPED_TRACE(std::string(chain[i]) + " vs " + chain[j]);
            EXPECT_EQ(v(chain[i]) < v(chain[j]), i < j);
            EXPECT_EQ(v(chain[i]) > v(chain[j]), i > j);
            EXPECT_EQ(v(chain[i]) <= v(chain[j]), i <= j);
            EXPECT_EQ(v(chain[i]) >= v(chain[j]), i >= j);
        }
    }
}

// Identifiers within the signed 64-bit range compare by value. Longer digit strings compare as
// text, so "100000000000000000000" sorts below "99999999999999999999" because '1' < '9'. The
// memberwise cases show that a leading sign is read as part of the number, "+" alone is text, and
// a negative number past the range becomes text that sorts after "7".
TEST(SemanticVersion, PrereleaseIdentifierRules) {
    // Each pair: the first is lower, the second is not lower than the first.
    const std::pair<SemanticVersion, SemanticVersion> lowerHigher[] = {
        {v("1.0.0-RC.1"), v("1.0.0-rc.1")}, // upper case sorts first
        {v("1.0.0-2"), v("1.0.0-10")},      // numeric by value
        {v("1.0.0-10"), v("1.0.0-1a")},     // numeric before alphanumeric
        {v("1.0.0-a.1"), v("1.0.0-a.1.0")}, // fewer identifiers
        {v("1.0.0-9.z"), v("1.0.0-10.a")},  // first differing pair decides
        {v("2.0.0-rc"), v("10.0.0-alpha")}, // core first, numerically
        // Beyond the signed 64-bit range digits are alphanumeric text.
        {v("1.0.0-9223372036854775807"), v("1.0.0-9223372036854775808")},
        {v("1.0.0-100000000000000000000"), v("1.0.0-99999999999999999999")},
        {v("1.0.0-99999999999999999999"), v("1.0.0-a")},
        // Identifiers read as signed integers (only reachable through the
        // memberwise constructor).
        {SemanticVersion(1, 0, 0, {"-3"}), SemanticVersion(1, 0, 0, {"+5"})},
        {SemanticVersion(1, 0, 0, {"-9223372036854775808"}),
         SemanticVersion(1, 0, 0, {"-9223372036854775807"})},
        {SemanticVersion(1, 0, 0, {"7"}), SemanticVersion(1, 0, 0, {"+"})},
        {SemanticVersion(1, 0, 0, {"7"}), SemanticVersion(1, 0, 0, {"-9223372036854775809"})},
    };
    for (const auto& [lower, higher] : lowerHigher) {
        SCOPED_TRACE(lower.description() + " < " + higher.description());
        EXPECT_TRUE(lower < higher);
        EXPECT_FALSE(higher < lower);
    }
}

// "01" and "1" have the same numeric value, so neither is lower. Yet equality compares the texts,
// so the versions are not equal. The first differing pair ends the comparison, even when a later
// pair would decide it.
TEST(SemanticVersion, EqualValuesWithDifferentTextsAreIncomparableButNotEqual) {
    const std::pair<SemanticVersion, SemanticVersion> neither[] = {
        {v("1.0.0-01"), v("1.0.0-1")},
        // The first differing pair ends the comparison, even though a < b follows.
        {v("1.0.0-01.a"), v("1.0.0-1.b")},
        {v("1.0.0-01.a.b"), v("1.0.0-1")},
        {SemanticVersion(1, 0, 0, {"+5"}), SemanticVersion(1, 0, 0, {"5"})},
        {SemanticVersion(1, 0, 0, {"-0"}), SemanticVersion(1, 0, 0, {"0"})},
    };
    for (const auto& [a, b] : neither) {
        SCOPED_TRACE(a.description() + " vs " + b.description());
        EXPECT_FALSE(a < b);
        EXPECT_FALSE(b < a);
        // <= holds both ways for such a pair, so it behaves as "not greater", not as "less or
        // equal".
        EXPECT_TRUE(a <= b && b <= a);
        EXPECT_NE(a, b);
    }
    // Incomparability is not transitive: 1.0.0-01.a ~ 1.0.0-1.b, 1.0.0-01.a ~ 1.0.0-1.a,
    // yet 1.0.0-1.a < 1.0.0-1.b.
    EXPECT_TRUE(v("1.0.0-1.a") < v("1.0.0-1.b"));
    EXPECT_FALSE(v("1.0.0-01.a") < v("1.0.0-1.a") || v("1.0.0-1.a") < v("1.0.0-01.a"));
}

TEST(SemanticVersion, EqualityAndHashingUseTheFields) {
    EXPECT_EQ(v("1.2.3-rc.1"), SemanticVersion(1, 2, 3, {"rc", "1"}));
    EXPECT_NE(v("1.2.3-rc.1"), v("1.2.3-rc.01"));
    EXPECT_NE(v("1.2.3"), v("1.2.3-0"));
    EXPECT_EQ(SemanticVersion(), v("0.0.0"));
    EXPECT_EQ(SemanticVersion(1, 2, 3, {"rc", "1"}).description(), "1.2.3-rc.1");
    EXPECT_EQ(SemanticVersion(1, 2, 3).description(), "1.2.3");

    // Hashing agrees with the text-based equality: "01" and "1" stay two entries, and the repeated
    // "1" collapses, giving a size of 2.
    const std::unordered_set<SemanticVersion> set = {v("1.0.0-01"), v("1.0.0-1"), v("1.0.0-1")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(SemanticVersion(1, 0, 0, {"1"})), 1u);
}

} // namespace
} // namespace corvel
