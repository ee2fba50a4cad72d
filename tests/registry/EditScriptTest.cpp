/*
 * Checks EditScript::greedy, which flags for each element of a whether it is removed and for each
 * element of b whether it is inserted, against the literal search in ReferenceDiff. Random
 * sequences are compared under many kept-row budgets, the second field of EditLimits, which must
 * never change the script. The first field is a work budget: past it the result is marked not
 * exact, and the common prefix and suffix are kept while the middle is replaced whole.
 */
#include "registry/EditScript.h"

#include "registry/ReferenceDiff.h"

#include <gtest/gtest.h>

#include <random>

namespace corvel {
namespace {

// Turns a flag vector into the set of flagged indices, the form the reference script uses.
std::set<long> flagged(const std::vector<bool>& flags) {
    std::set<long> out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            out.insert(static_cast<long>(i));
    return out;
}

// The reference gets only the two lengths and an equality test on positions.
test::ReferenceScript reference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    return test::referenceScript(
        static_cast<long>(a.size()), static_cast<long>(b.size()),
        [&](long x, long y) { return a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]; });
}

// The sizes are checked before the sets are compared, so a script of the wrong length fails on
// that check first.
void expectSame(const test::ReferenceScript& want, const std::vector<int32_t>& a,
                const std::vector<int32_t>& b, const EditLimits& limits) {
    const EditScript got = EditScript::greedy(a, b, limits);
    ASSERT_TRUE(got.exact);
    ASSERT_EQ(got.removed.size(), a.size());
    ASSERT_EQ(got.inserted.size(), b.size());
    ASSERT_EQ(flagged(got.removed), want.removed);
    ASSERT_EQ(flagged(got.inserted), want.inserted);
}

// Length is uniform in 0..maxLength and values in 0..alphabet-1, so an alphabet of 1 gives a run
// of one repeated value.
std::vector<int32_t> randomSequence(std::mt19937& rng, int maxLength, int alphabet) {
    std::vector<int32_t> out(std::uniform_int_distribution<int>(0, maxLength)(rng));
    for (int32_t& v : out)
        v = std::uniform_int_distribution<int32_t>(0, alphabet - 1)(rng);
    return out;
}

// Small kept-row budgets force the search to thin out its rows and the walk
// back to recompute them in blocks; the script must not change.
TEST(EditScript, MatchesTheLiteralSearchForEveryKeptRowBudget) {
    // A fixed seed makes every round repeat exactly. The budgets run from a very large one down to
    // 0 and 1.
    std::mt19937 rng(20261216);
    const std::size_t budgets[] = {std::size_t{1} << 23, 0, 1, 3, 8, 40};
    for (int round = 0; round < 2000; ++round) {
        // The alphabet cycles from 1 to 5 symbols; small alphabets give many matches and many
        // equally short scripts to choose among.
        const int alphabet = 1 + round % 5;
        std::vector<int32_t> a = randomSequence(rng, 24, alphabet);
        std::vector<int32_t> b = randomSequence(rng, 24, alphabet);
        // The same short run is put at both ends of both sequences, so the search also starts and
        // ends inside matching stretches.
        if (round % 3 == 0) { // share a prefix and a suffix now and then
            const std::vector<int32_t> common = randomSequence(rng, 4, alphabet);
            a.insert(a.begin(), common.begin(), common.end());
            b.insert(b.begin(), common.begin(), common.end());
            a.insert(a.end(), common.begin(), common.end());
            b.insert(b.end(), common.begin(), common.end());
        }
        const test::ReferenceScript want = reference(a, b);
        for (std::size_t kept : budgets) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", kept " << kept);
            expectSame(want, a, b, EditLimits{int64_t{1} << 28, kept});
        }
    }
}

// Longer inputs of up to 300 elements with a budget of 500 kept rows, so rows are recomputed in
// blocks several times over.
TEST(EditScript, LongerSequencesRecomputedInBlocksMatchTheLiteralSearch) {
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        const std::vector<int32_t> a = randomSequence(rng, 300, 6);
        const std::vector<int32_t> b = randomSequence(rng, 300, 6);
        expectSame(reference(a, b), a, b, EditLimits{int64_t{1} << 28, 500});
    }
}

// 1500 values drawn from 41 symbols make two mostly different sequences with a large distance; the
// result with 1<<14 kept rows must equal the one with 1<<26.
TEST(EditScript, LargeDistanceWithFewKeptRowsEqualsTheFullyKeptSearch) {
    std::mt19937 rng(11);
    std::vector<int32_t> a, b;
    for (int i = 0; i < 1500; ++i) {
        a.push_back(std::uniform_int_distribution<int32_t>(0, 40)(rng));
        b.push_back(std::uniform_int_distribution<int32_t>(0, 40)(rng));
    }
    const EditScript full = EditScript::greedy(a, b, EditLimits{int64_t{1} << 30, std::size_t{1} << 26});
    const EditScript thin = EditScript::greedy(a, b, EditLimits{int64_t{1} << 30, std::size_t{1} << 14});
    ASSERT_TRUE(full.exact);
    ASSERT_TRUE(thin.exact);
    EXPECT_EQ(full.removed, thin.removed);
    EXPECT_EQ(full.inserted, thin.inserted);
}

// First case: prefix 1 2 and suffix 5 9 are kept, 3 4 are removed and 7 inserted, not exact. For
// {1,1} against {1,2,1,1} the prefix takes a[0] and the suffix a[1], so 2 1 in the middle of b is
// inserted. When one middle is empty, or nothing is shared, the script is exact. With 2 steps
// {1,3,2} loses everything; with 100 the 3 is kept.
TEST(EditScript, PastTheWorkBudgetTheMiddleIsReplacedWhole) {
    struct Case {
        std::vector<int32_t> a, b;
        int64_t steps;
        std::vector<bool> removed, inserted;
        bool exact;
    };
    const Case cases[] = {
        // Common prefix 1 2 and suffix 5 9 kept, the middle swapped whole.
        {{1, 2, 3, 4, 5, 9}, {1, 2, 7, 5, 9}, 0, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 0, 0}, false},
        // Prefix and suffix do not overlap.
        {{1, 1}, {1, 2, 1, 1}, 0, {0, 0}, {0, 1, 1, 0}, false},
        {{1, 1}, {1, 1, 1}, 0, {0, 0}, {0, 0, 1}, true},
        // Nothing in common: everything goes, which is exact without a search.
        {{1, 2}, {3}, 0, {1, 1}, {1}, true},
        {{5, 1, 2}, {5, 3}, 0, {0, 1, 1}, {0, 1}, true},
        // Within the budget the script is exact (and here not the whole middle).
        {{1, 2, 3, 4, 5, 9}, {1, 2, 7, 5, 9}, 100, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 0, 0}, true},
        {{1, 3, 2}, {2, 3, 1}, 100, {1, 1, 0}, {0, 1, 1}, true},
        {{1, 3, 2}, {2, 3, 1}, 2, {1, 1, 1}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        const EditScript got = EditScript::greedy(c.a, c.b, EditLimits{c.steps, 64});
        EXPECT_EQ(got.exact, c.exact);
        EXPECT_EQ(got.removed, c.removed);
        EXPECT_EQ(got.inserted, c.inserted);
    }
}

} // namespace
} // namespace corvel
