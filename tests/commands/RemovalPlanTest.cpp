// What remove takes out and in which order: a table of small locks with the
// outcome written out, and many random small locks against the rule written
// the plain way (whole passes over the lock, dependents found by repeated
// scans), which the fast planning must match exactly: the order, the
// refusal and the component it names.

#include "commands/RemovalPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Joined.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

struct Entry {
    Entry() = default;
    Entry(std::string id_, bool requested_ = false, Strings needs_ = {})
        : id(std::move(id_)), requested(requested_), needs(std::move(needs_)) {}

    std::string id;
    bool requested = false;
    Strings needs;
};

ProjectLock lockOf(const std::vector<Entry>& entries) {
    std::vector<LockedItem> items;
    for (const Entry& entry : entries)
        items.push_back(LockedItem{entry.id, "1.0.0", "primitive", entry.requested, entry.needs, "", {}});
    return ProjectLock("file:///registry", std::move(items), {});
}

struct Outcome {
    Strings removal;
    std::optional<CLIError> refusal;
};

Outcome planned(const ProjectLock& lock, const Strings& named, bool force, bool prune) {
    Outcome outcome;
    outcome.refusal =
        thrown<CLIError>([&] { outcome.removal = RemovalPlan::removal(lock, named, force, prune); });
    return outcome;
}

CLIError neededBy(const std::string& id, const Strings& staying) {
    return CLIError("has_dependents",
                    "\"" + id + "\" is needed by: " + joined(staying, ", ") + ". Nothing was changed.",
                    "Remove those first, or use --force.", std::nullopt, ExitCode::conflict);
}

// Every id that needs `id` directly or through others, itself left out, in byte order.
Strings dependentsOf(const std::string& id, const ProjectLock& lock) {
    std::set<std::string> found;
    for (bool grew = true; grew;) {
        grew = false;
        for (const LockedItem& item : lock.items) {
            if (item.id == id || found.count(item.id) != 0)
                continue;
            for (const std::string& need : item.dependencies)
                if (need == id || found.count(need) != 0) {
                    found.insert(item.id);
                    grew = true;
                    break;
                }
        }
    }
    return {found.begin(), found.end()};
}

// The rule the plain way: the refusal, then pass after pass over the lock until one adds nothing.
Outcome reference(const ProjectLock& lock, const Strings& named, bool force, bool prune) {
    Strings removal = named;
    const auto removed = [&](const std::string& id) {
        return std::find(removal.begin(), removal.end(), id) != removal.end();
    };
    if (!force)
        for (const std::string& id : removal) {
            Strings staying;
            for (const std::string& dependent : dependentsOf(id, lock))
                if (!removed(dependent))
                    staying.push_back(dependent);
            if (!staying.empty())
                return {{}, neededBy(id, staying)};
        }
    if (!prune)
        return {removal, std::nullopt};
    const auto requested = [&](const std::string& id) {
        return std::any_of(lock.items.begin(), lock.items.end(),
                           [&](const LockedItem& item) { return item.id == id && item.requested; });
    };
    for (bool added = true; added;) {
        added = false;
        for (const LockedItem& item : lock.items) {
            if (requested(item.id) || removed(item.id))
                continue;
            const Strings dependents = dependentsOf(item.id, lock);
            if (std::all_of(dependents.begin(), dependents.end(), removed)) {
                removal.push_back(item.id);
                added = true;
            }
        }
    }
    return {removal, std::nullopt};
}

std::string describe(const ProjectLock& lock, const Strings& named, bool force, bool prune) {
    std::string text = "lock:";
    for (const LockedItem& item : lock.items)
        text += " " + item.id + (item.requested ? "*" : "") + "[" + joined(item.dependencies, ",") + "]";
    text += "; remove " + joined(named, " ") + (force ? " --force" : "") + (prune ? " --prune" : "");
    return text;
}

// The command's words: ids, --force and --prune.
struct Command {
    explicit Command(const std::string& words) {
        std::istringstream stream(words);
        for (std::string word; stream >> word;) {
            if (word == "--force")
                force = true;
            else if (word == "--prune")
                prune = true;
            else
                named.push_back(word);
        }
    }
    Strings named;
    bool force = false;
    bool prune = false;
};

// The removal, its ids between blanks, or the refusal's message.
std::string shown(const Outcome& outcome) {
    return outcome.refusal ? outcome.refusal->message : joined(outcome.removal, " ");
}

TEST(RemovalPlan, TableOfSmallLocks) {
    struct Case {
        const char* name;
        std::vector<Entry> lock;
        const char* command;
        const char* outcome;
    };
    const Case cases[] = {
        {"chain in lock order: one round",
         {{"a", true, {"b"}}, {"b", false, {"c"}}, {"c", false, {"d"}}, {"d"}},
         "a --prune",
         "a b c d"},
        {"chain against lock order: one component a round",
         {{"a"}, {"b", false, {"a"}}, {"c", false, {"b"}}, {"d", true, {"c"}}},
         "d --prune",
         "d c b a"},
        {"what becomes free behind the round waits for the next one",
         {{"a"}, {"b", false, {"a"}}, {"c"}, {"top", true, {"b", "c"}}},
         "top --prune",
         "top b c a"},
        {"diamond",
         {{"bottom"},
          {"left", false, {"bottom"}},
          {"right", false, {"bottom"}},
          {"top", true, {"left", "right"}}},
         "top --prune",
         "top left right bottom"},
        {"diamond with one side asked for by name",
         {{"bottom"},
          {"left", false, {"bottom"}},
          {"right", true, {"bottom"}},
          {"top", true, {"left", "right"}}},
         "top --prune",
         "top left"},
        {"a requested component in the middle keeps what it needs",
         {{"bottom"}, {"mid", true, {"bottom"}}, {"top", true, {"mid"}}},
         "top --prune",
         "top"},
        {"a cycle below stays",
         {{"a", false, {"b"}}, {"b", false, {"a"}}, {"top", true, {"a"}}},
         "top --prune",
         "top"},
        {"a cycle named in part is refused",
         {{"a", false, {"b"}}, {"b", false, {"a"}}, {"top", true, {"a"}}},
         "top a --prune",
         "\"a\" is needed by: b. Nothing was changed."},
        {"a cycle named in part, forced: the rest of it goes",
         {{"a", false, {"b"}}, {"b", false, {"a", "c"}}, {"c"}, {"top", true, {"a"}}},
         "top a --force --prune",
         "top a b c"},
        {"forced: what a staying component needs stays",
         {{"bottom"}, {"mid", false, {"bottom"}}, {"top", true, {"mid"}}},
         "mid --force --prune",
         "mid"},
        {"a dependency on an id that is not locked counts for nothing",
         {{"a", false, {"ghost"}}, {"top", true, {"ghost", "a"}}},
         "top --prune",
         "top a"},
        {"a component needing itself", {{"a", false, {"a"}}, {"top", true, {"a"}}}, "top --prune", "top a"},
        {"an unrequested component that nothing needs goes, however unrelated",
         {{"orphan"}, {"other", true}, {"top", true}},
         "top --prune",
         "top orphan"},
        {"an id listed twice goes at the first of its places reached once it may",
         {{"p"}, {"q", false, {"p"}}, {"r", true, {"q", "s"}}, {"p"}, {"s"}},
         "r --prune",
         "r q p s"},
        {"an id listed twice is requested when one entry is",
         {{"a"}, {"a", true}, {"top", true, {"a"}}},
         "top --prune",
         "top"},
        {"an id listed twice needs what either entry needs",
         {{"a"}, {"b"}, {"a", false, {"b"}}, {"top", true, {"a"}}},
         "b",
         "\"b\" is needed by: a, top. Nothing was changed."},
        {"refused for the first named id needed, with what needs it directly or not, in byte order",
         {{"a"}, {"b"}, {"z", true, {"b"}}, {"y", true, {"z"}}, {"m", true, {"b", "a"}}},
         "b a",
         "\"b\" is needed by: m, y, z. Nothing was changed."},
        {"named components that need each other",
         {{"a", false, {"b"}}, {"b", false, {"a"}}, {"c", false, {"a"}}},
         "b a",
         "\"b\" is needed by: c. Nothing was changed."},
        {"without --prune only the named", {{"a"}, {"top", true, {"a"}}}, "top", "top"},
    };
    for (const Case& c : cases) {
        const ProjectLock lock = lockOf(c.lock);
        const Command command(c.command);
        const Outcome outcome = planned(lock, command.named, command.force, command.prune);
        EXPECT_EQ(shown(outcome), c.outcome) << c.name;
        // The whole refusal (code, hint, exit code) as the plain rule makes it.
        const Outcome plain = reference(lock, command.named, command.force, command.prune);
        EXPECT_EQ(plain.refusal, outcome.refusal) << c.name << " (the plain rule)";
        EXPECT_EQ(plain.removal, outcome.removal) << c.name << " (the plain rule)";
    }
}

TEST(RemovalPlan, RandomSmallLocksMatchThePlainRule) {
    const Strings pool = {"a", "b", "c", "d", "e", "f"};
    std::mt19937 generator(20261217);
    const auto chance = [&](unsigned percent) { return generator() % 100 < percent; };
    for (int trial = 0; trial < 20000; ++trial) {
        // Up to eight entries over six ids: ids listed twice are common, and so are cycles.
        std::vector<Entry> entries(1 + generator() % 8);
        for (Entry& entry : entries) {
            entry.id = pool[generator() % pool.size()];
            entry.requested = chance(30);
            for (const std::string& need : pool)
                if (chance(25))
                    entry.needs.push_back(need);
            if (chance(10))
                entry.needs.push_back("ghost");
            std::shuffle(entry.needs.begin(), entry.needs.end(), generator);
        }
        Strings locked;
        for (const Entry& entry : entries)
            if (std::find(locked.begin(), locked.end(), entry.id) == locked.end())
                locked.push_back(entry.id);
        std::shuffle(locked.begin(), locked.end(), generator);
        const Strings named(locked.begin(),
                            locked.begin() + static_cast<long>(1 + generator() % locked.size()));
        const bool force = chance(30);
        const bool prune = chance(80);

        const ProjectLock lock = lockOf(entries);
        const Outcome fast = planned(lock, named, force, prune);
        const Outcome plain = reference(lock, named, force, prune);
        ASSERT_EQ(fast.refusal, plain.refusal) << describe(lock, named, force, prune);
        ASSERT_EQ(fast.removal, plain.removal) << describe(lock, named, force, prune);
    }
}

TEST(RemovalPlan, ALongChainAgainstTheLockOrder) {
    // c0 needs c1, which needs c2, and so on; the lock lists them from the
    // last, so that each round takes one. No recursion: deep chains are fine.
    constexpr int kLength = 100000;
    const auto name = [](int i) {
        std::string id = "c"; // appended: GCC 12 warns wrongly about "c" + std::to_string
        id += std::to_string(i);
        return id;
    };
    std::vector<Entry> entries;
    for (int i = kLength - 1; i >= 0; --i)
        entries.push_back({name(i), i == 0, i + 1 < kLength ? Strings{name(i + 1)} : Strings{}});
    const Strings removal = RemovalPlan::removal(lockOf(entries), {"c0"}, false, true);
    ASSERT_EQ(removal.size(), static_cast<std::size_t>(kLength));
    for (int i = 0; i < kLength; ++i)
        ASSERT_EQ(removal[static_cast<std::size_t>(i)], name(i));
}

} // namespace
} // namespace corvel
