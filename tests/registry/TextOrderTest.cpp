/*
 * Checks that TextOrder::appendSorted gives the same list as appending the entry and running
 * TextOrder::stableSort. The lists include unsorted ones, duplicates, the empty string, and texts
 * equal only in canonical form.
 */
#include "registry/TextOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvel {
namespace {

using Entry = std::pair<std::string, int>; // text, and the place it came from

// The key both TextOrder calls take; entries compare by text alone.
const std::string& textOf(const Entry& entry) {
    return entry.first;
}

TEST(TextOrder, AppendSortedEqualsAppendingThenSorting) {
    // "e\u0301" and "\u00e9" are the same text in canonical form, and so equal here.
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"b"},
        {"a", "b", "d"},
        {"a", "b", "b", "d"},
        {"d", "a", "c"},
        {"b", "a", "b"},
        {"e\u0301", "f"},
        {"\u00e9", "z"},
        {"z", "\u00e9", "a"},
    };
    const std::vector<std::string> added = {"a", "b", "c", "e", "\u00e9", "e\u0301", "zz", ""};
    for (const auto& list : lists) {
        for (const std::string& text : added) {
            std::vector<Entry> entries;
            for (const std::string& item : list)
                entries.emplace_back(item, static_cast<int>(entries.size()));
            std::vector<Entry> expected = entries;
            expected.emplace_back(text, -1);
            TextOrder::stableSort(expected, textOf);

            TextOrder::appendSorted(entries, Entry(text, -1), textOf);
            EXPECT_EQ(entries, expected) << "adding \"" << text << "\" to a list of " << list.size();
        }
    }
}

} // namespace
} // namespace corvel
