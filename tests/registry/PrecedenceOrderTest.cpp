/*
 * Tests PrecedenceOrder, a stable sort and a maximum search over version precedence where two
 * versions may be incomparable, meaning neither is lower than the other. Tagged pairs a
 * SemanticVersion with its input position, and tags() reduces a sorted list back to those
 * positions, so each expectation states where every input ended up. The cases cover ascending
 * order with equals kept in input order, incomparable versions left as given, which argument order
 * the comparator receives, a permutation from any comparator, agreement with std::stable_sort on a
 * strict weak order, and how highest breaks ties.
 */
#include "registry/PrecedenceOrder.h"

#include "registry/SemanticVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace corvel {
namespace {

struct Tagged {
    SemanticVersion version;
    int tag; // position in the input
};

std::vector<Tagged> tagged(const std::vector<const char*>& texts) {
    std::vector<Tagged> items;
    for (const char* text : texts)
        items.push_back({SemanticVersion(text), static_cast<int>(items.size())});
    return items;
}

std::vector<int> tags(const std::vector<Tagged>& items) {
    std::vector<int> out;
    for (const auto& item : items)
        out.push_back(item.tag);
    return out;
}

// Compares by precedence only, so the tags never influence the order.
const auto byVersion = [](const Tagged& a, const Tagged& b) { return a.version < b.version; };

TEST(PrecedenceOrder, SortsAscendingAndKeepsEqualsInGivenOrder) {
    auto items = tagged({"2.0.0", "1.0.0-rc.1", "1.0.0", "1.0.0-alpha", "1.0.0", "1.0.0-beta.11",
                         "1.0.0-beta.2", "0.9.0", "1.0.0-alpha"});
    PrecedenceOrder::sort(items, byVersion);
    // Traced: 0.9.0 (7), the two alphas in input order (3, 8), beta.2 (6) before beta.11 (5)
    // because numeric identifiers compare as numbers, rc.1 (1), the two 1.0.0 in input order (2,
    // 4), then 2.0.0 (0).
    EXPECT_EQ(tags(items), (std::vector<int>{7, 3, 8, 6, 5, 1, 2, 4, 0}));
}

TEST(PrecedenceOrder, IncomparableVersionsKeepTheirOrder) {
    // 01 and 1 are incomparable: neither input order is changed.
    for (const auto& texts :
         {std::vector<const char*>{"1.0.0-01", "1.0.0-1"}, std::vector<const char*>{"1.0.0-1", "1.0.0-01"},
          std::vector<const char*>{"1.0.0-1", "1.0.0-01", "1.0.0-001"}}) {
        auto items = tagged(texts);
        PrecedenceOrder::sort(items, byVersion);
        std::vector<int> given(texts.size());
        std::iota(given.begin(), given.end(), 0);
        EXPECT_EQ(tags(items), given);
    }
    // Non-transitive incomparability: 1.0.0-1.a < 1.0.0-1.b, but 1.0.0-01.x is
    // incomparable with both. The result is fixed by the merge order.
    auto items = tagged({"1.0.0-1.b", "1.0.0-01.x", "1.0.0-1.a"});
    PrecedenceOrder::sort(items, byVersion);
    // 1.a moves ahead of 1.b, the only related pair, and 01.x, related to neither, ends last.
    EXPECT_EQ(tags(items), (std::vector<int>{2, 0, 1}));
}

TEST(PrecedenceOrder, AsksOnlyWhetherALaterElementIsLower) {
    std::mt19937 random(7);
    std::vector<Tagged> items;
    for (int i = 0; i < 200; ++i)
        items.push_back({SemanticVersion(random() % 3, 0, 0, {random() % 2 ? "01" : "1"}), i});
    bool ordered = true;
    PrecedenceOrder::sort(items, [&](const Tagged& later, const Tagged& earlier) {
        // Tags are input positions, so this records whether every call passes the element from
        // later in the input as the first argument.
        ordered = ordered && later.tag > earlier.tag;
        return later.version < earlier.version;
    });
    EXPECT_TRUE(ordered);
    for (std::size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(items[i].version < items[i - 1].version) << i;
}

TEST(PrecedenceOrder, AnyComparatorGivesAPermutation) {
    // Even an inconsistent comparator must neither lose nor repeat elements.
    std::mt19937 random(11);
    for (int size : {0, 1, 2, 3, 5, 8, 31, 64, 100, 257}) {
        std::vector<int> items(size);
        for (int i = 0; i < size; ++i)
            items[i] = i;
        // The comparator answers at random, so no consistent order exists; sorting the result
        // afterwards must give back exactly 0..size-1.
        PrecedenceOrder::sort(items, [&](int, int) { return random() % 2 == 0; });
        std::sort(items.begin(), items.end());
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(items[i], i);
    }
}

TEST(PrecedenceOrder, AgreesWithStableSortOnAStrictWeakOrder) {
    std::mt19937 random(3);
    for (int size = 0; size < 70; ++size) {
        std::vector<std::pair<int, int>> items;
        for (int i = 0; i < size; ++i)
            items.emplace_back(static_cast<int>(random() % 10), i);
        auto expected = items;
        const auto byFirst = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), byFirst);
        PrecedenceOrder::sort(items, byFirst);
        // The second value of each pair is its input index, so comparing whole pairs also checks
        // that equal keys kept their order.
        ASSERT_EQ(items, expected) << size;
    }
}

TEST(PrecedenceOrder, HighestPicksTheFirstOfEquals) {
    auto items = tagged({"1.0.0", "2.0.0-rc", "2.0.0", "1.9.9", "2.0.0"});
    // Two 2.0.0 entries tie at the top; position 2 wins over position 4, and 2.0.0-rc ranks below
    // both.
    EXPECT_EQ(PrecedenceOrder::highest(items.begin(), items.end(), byVersion)->tag, 2);

    items = tagged({"1.0.0-1", "1.0.0-01", "0.1.0"});
    EXPECT_EQ(PrecedenceOrder::highest(items.begin(), items.end(), byVersion)->tag, 0);
    items = tagged({"1.0.0-01", "1.0.0-1"});
    // With the top two incomparable, the earlier of them wins in either order.
    EXPECT_EQ(PrecedenceOrder::highest(items.begin(), items.end(), byVersion)->tag, 0);

    const std::vector<SemanticVersion> versions = {SemanticVersion("1.0.0"), SemanticVersion("3.0.0-a")};
    // The overload without a comparator also ranks by precedence: 3.0.0-a is above 1.0.0 despite
    // its prerelease.
    EXPECT_EQ(*PrecedenceOrder::highest(versions.begin(), versions.end()), SemanticVersion("3.0.0-a"));

    std::vector<SemanticVersion> none;
    // An empty range gives its end iterator.
    EXPECT_EQ(PrecedenceOrder::highest(none.begin(), none.end()), none.end());
}

} // namespace
} // namespace corvel
