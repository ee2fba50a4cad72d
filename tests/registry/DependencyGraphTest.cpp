/*
 * Tests DependencyGraph. installationOrder takes root identifiers and a lookup that returns an
 * identifier's direct dependencies; it returns the identifiers with each one placed after its
 * dependencies, and on a cycle it throws an error that carries the path closing the cycle.
 * dependents finds, in a map, everything that needs an identifier. Table records every lookup, so
 * the tests also fix how often and in what order lookups happen, and they check that a lookup's
 * own error reaches the caller unchanged.
 */
#include "registry/DependencyGraph.h"

#include "registry/RegistryError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

// A lookup over a table that records its calls and fails like the callers'
// lookups for an identifier it does not know.
struct Table {
    // Each identifier's direct dependencies, in the order the lookup returns them.
    std::map<std::string, Strings> entries;
    // Every identifier looked up, in call order, repeats kept.
    Strings calls;

    DependencyGraph::Lookup lookup() {
        // The lambda captures this, so the Table must outlive every call made through the returned
        // lookup.
        return [this](const std::string& id) {
            calls.push_back(id);
            const auto it = entries.find(id);
            if (it == entries.end())
                throw RegistryError::unknownItem(id);
            return it->second;
        };
    }
};

TEST(DependencyGraph, OrdersAfterDependenciesAndLooksUpOnceInPreOrder) {
    struct Case {
        std::map<std::string, Strings> entries;
        Strings roots, order, calls;
    };
    // Second case traced: a is looked up, then b, then c; c goes out first, then b; a's second
    // dependency c is already done, so a follows; d is looked up last and its c is done. That
    // gives order c b a d and calls a b c d, one lookup per identifier, the first time it is
    // reached. A repeated root or repeated dependency is looked up once.
    const Case cases[] = {
        {{{"a", {}}}, {}, {}, {}},
        {{{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}, {"d", {"c"}}},
         {"a", "d"},
         {"c", "b", "a", "d"},
         {"a", "b", "c", "d"}},
        {{{"a", {}}}, {"a", "a"}, {"a"}, {"a"}},
        {{{"a", {"b", "b"}}, {"b", {}}}, {"a"}, {"b", "a"}, {"a", "b"}},
        // A root that an earlier root needs is not visited again.
        {{{"a", {"b"}}, {"b", {}}}, {"a", "b"}, {"b", "a"}, {"a", "b"}},
        // Independent branches keep the roots' order.
        {{{"x", {}}, {"y", {}}}, {"y", "x"}, {"y", "x"}, {"y", "x"}},
    };
    for (const Case& c : cases) {
        Table table{c.entries, {}};
        EXPECT_EQ(DependencyGraph::installationOrder(c.roots, table.lookup()), c.order);
        EXPECT_EQ(table.calls, c.calls);
    }
}

TEST(DependencyGraph, RefusesACycleWithTheClosingPath) {
    struct Case {
        std::map<std::string, Strings> entries;
        Strings roots, cycle;
        const char* message;
    };
    // The message joins the cycle's path with arrows. In the last case x is finished before a is
    // looked at, so the cycle starts at r, which is still on the path when a leads back to it.
    const Case cases[] = {
        {{{"a", {"a"}}}, {"a"}, {"a", "a"}, "Dependency cycle: a \u2192 a."},
        {{{"r", {"a"}}, {"a", {"b"}}, {"b", {"a"}}},
         {"r"},
         {"a", "b", "a"},
         "Dependency cycle: a \u2192 b \u2192 a."},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}},
         {"a"},
         {"a", "b", "c", "a"},
         "Dependency cycle: a \u2192 b \u2192 c \u2192 a."},
        // A finished branch before the cycle is not part of it.
        {{{"r", {"x", "a"}}, {"x", {}}, {"a", {"r"}}},
         {"r"},
         {"r", "a", "r"},
         "Dependency cycle: r \u2192 a \u2192 r."},
    };
    for (const Case& c : cases) {
        Table table{c.entries, {}};
        try {
            DependencyGraph::installationOrder(c.roots, table.lookup());
            ADD_FAILURE() << "no cycle for " << c.message;
        } catch (const RegistryError& e) {
            EXPECT_EQ(e, RegistryError::dependencyCycle(c.cycle));
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The lookup for gone is the last call made, and its unknown-item error arrives as thrown; an
// exception of an unrelated type passes through as well.
TEST(DependencyGraph, PassesTheLookupsErrorOnUnchanged) {
    Table table{{{"a", {"b"}}, {"b", {"c", "gone"}}, {"c", {}}}, {}};
    try {
        DependencyGraph::installationOrder({"a"}, table.lookup());
        ADD_FAILURE() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e, RegistryError::unknownItem("gone"));
    }
    EXPECT_EQ(table.calls, (Strings{"a", "b", "c", "gone"}));

    struct Other {};
    EXPECT_THROW(
        DependencyGraph::installationOrder({"a"}, [](const std::string&) -> Strings { throw Other{}; }),
        Other);
}

// A chain of 100000 links: the lookup reads the number after "c" and returns the next link. The
// last link comes first in the order and the root comes last.
TEST(DependencyGraph, ALongChainNeedsNoRecursion) {
    constexpr int kLength = 100000;
    const auto name = [](int i) { return "c" + std::to_string(i); };
    const Strings order =
        DependencyGraph::installationOrder({name(0)}, [&](const std::string& id) -> Strings {
            const int i = std::stoi(id.substr(1));
            if (i + 1 == kLength)
                return {};
            return {name(i + 1)};
        });
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kLength));
    EXPECT_EQ(order.front(), name(kLength - 1));
    EXPECT_EQ(order.back(), name(0));
}

// For c: b needs c, a needs b, and e needs a, so all three appear, sorted. c's own path a→b→c
// returns to c, but c is left out of its own dependents.
TEST(DependencyGraph, DependentsAreTransitiveSortedAndExcludeTheIdentifier) {
    const std::unordered_map<std::string, Strings> map{
        {"a", {"b"}}, {"b", {"c"}}, {"d", {}}, {"c", {"a"}}, {"e", {"zz", "a"}}};
    EXPECT_EQ(DependencyGraph::dependents("c", map), (Strings{"a", "b", "e"}));
    EXPECT_EQ(DependencyGraph::dependents("d", map), Strings{});
    // An identifier only ever listed as a dependency is never a dependent.
    EXPECT_EQ(DependencyGraph::dependents("zz", map), (Strings{"e"}));
    EXPECT_EQ(DependencyGraph::dependents("unknown", map), Strings{});
}

} // namespace
} // namespace corvel
