#include "commands/RemovalPlan.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/Joined.h"
#include "cli/CLIError.h"
#include "registry/DependencyGraph.h"

namespace corvel::RemovalPlan {
namespace {

using Index = std::size_t;
constexpr Index none = static_cast<Index>(-1);

// The lock as a graph over its distinct ids, numbered in the order of their first entries.
struct LockGraph {
    explicit LockGraph(const ProjectLock& lock);

    std::vector<std::string> ids;
    std::unordered_map<std::string, Index> numbers;
    /// The lock entries of each id, in lock order.
    std::vector<std::vector<Index>> entries;
    /// The id of each lock entry.
    std::vector<Index> idOf;
    std::vector<bool> requested;
    /// What each id needs among the locked ids, each once, never itself.
    std::vector<std::vector<Index>> needs;
};

LockGraph::LockGraph(const ProjectLock& lock) {
    for (Index entry = 0; entry < lock.items.size(); ++entry) {
        const LockedItem& item = lock.items[entry];
        const auto [slot, added] = numbers.try_emplace(item.id, ids.size());
        const Index id = slot->second;
        if (added) {
            ids.push_back(item.id);
            entries.emplace_back();
            requested.push_back(false);
        }
        entries[id].push_back(entry);
        idOf.push_back(id);
        if (item.requested)
            requested[id] = true;
    }
    needs.resize(ids.size());
    // For each id, the id whose needs it last joined: each need is listed once.
    std::vector<Index> gatheredFor(ids.size(), none);
    for (Index id = 0; id < ids.size(); ++id)
        for (const Index entry : entries[id])
            for (const std::string& dependency : lock.items[entry].dependencies) {
                const auto found = numbers.find(dependency);
                if (found == numbers.end() || found->second == id || gatheredFor[found->second] == id)
                    continue;
                gatheredFor[found->second] = id;
                needs[id].push_back(found->second);
            }
}

// The strongly connected groups of the graph (the ids of a dependency cycle
// need each other, directly or not): a group number for each id. Kosaraju's
// two searches, without recursion.
std::vector<Index> cycleGroups(const std::vector<std::vector<Index>>& needs) {
    const Index count = needs.size();
    std::vector<std::vector<Index>> neededBy(count);
    for (Index id = 0; id < count; ++id)
        for (const Index need : needs[id])
            neededBy[need].push_back(id);

    // Every id after all it reaches through its needs.
    std::vector<Index> finished;
    finished.reserve(count);
    std::vector<bool> seen(count);
    std::vector<std::pair<Index, Index>> path; // an id and the next of its needs to follow
    for (Index root = 0; root < count; ++root) {
        if (seen[root])
            continue;
        seen[root] = true;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            const auto [id, next] = path.back();
            if (next == needs[id].size()) {
                finished.push_back(id);
                path.pop_back();
                continue;
            }
            ++path.back().second;
            const Index need = needs[id][next];
            if (!seen[need]) {
                seen[need] = true;
                path.emplace_back(need, 0);
            }
        }
    }

    // Back along the needs, the last finished first: each search stays within one group.
    std::vector<Index> group(count, none);
    Index groups = 0;
    std::vector<Index> work;
    for (auto start = finished.rbegin(); start != finished.rend(); ++start) {
        if (group[*start] != none)
            continue;
        group[*start] = groups;
        work.push_back(*start);
        while (!work.empty()) {
            const Index id = work.back();
            work.pop_back();
            for (const Index dependent : neededBy[id])
                if (group[dependent] == none) {
                    group[dependent] = groups;
                    work.push_back(dependent);
                }
        }
        ++groups;
    }
    return group;
}

// Which ids may go as others join the removal, kept per group: `staying`
// counts the group's ids outside the removal, `waiting` the needs on the group
// from other groups that have not gone with all their dependents. An id may go
// when its group waits on nothing and the id is the group's last one staying.
// Every need and every group is looked at a bounded number of times in all.
class Clearance {
  public:
    Clearance(const LockGraph& graph, const std::vector<Index>& removed);

    /// Whether every id needing `id`, directly or through others, is in the removal.
    bool dependentsRemoved(Index id) const {
        const Index g = group_[id];
        return waiting_[g] == 0 && staying_[g] == (removed_[id] ? 0 : 1);
    }
    /// Adds an id that is not yet in the removal.
    void remove(Index id);
    /// The ids outside the removal whose dependents have all joined it since the last call.
    std::vector<Index> takeFreed() { return std::exchange(freed_, {}); }

  private:
    void settle(Index group);

    const LockGraph& graph_;
    std::vector<Index> group_;
    std::vector<std::vector<Index>> members_;
    std::vector<bool> removed_;
    std::vector<Index> staying_;
    std::vector<Index> waiting_;
    std::vector<Index> freed_;
};

Clearance::Clearance(const LockGraph& graph, const std::vector<Index>& removed)
    : graph_(graph), group_(cycleGroups(graph.needs)), removed_(graph.ids.size()) {
    Index groups = 0;
    for (const Index g : group_)
        groups = std::max(groups, g + 1);
    members_.resize(groups);
    staying_.assign(groups, 0);
    waiting_.assign(groups, 0);
    for (Index id = 0; id < group_.size(); ++id) {
        members_[group_[id]].push_back(id);
        ++staying_[group_[id]];
        for (const Index need : graph.needs[id])
            if (group_[need] != group_[id])
                ++waiting_[group_[need]];
    }
    for (const Index id : removed)
        if (!removed_[id]) {
            removed_[id] = true;
            --staying_[group_[id]];
        }
    // Collected first: settling one group may leave another waiting on nothing, and settles it.
    std::vector<Index> free;
    for (Index g = 0; g < groups; ++g)
        if (waiting_[g] == 0)
            free.push_back(g);
    for (const Index g : free)
        settle(g);
}

void Clearance::remove(Index id) {
    removed_[id] = true;
    const Index g = group_[id];
    --staying_[g];
    if (waiting_[g] == 0)
        settle(g);
}

// Runs when the group has come to wait on nothing, and again each time one of
// its ids goes after that: at most once with one id staying, once with none.
void Clearance::settle(Index first) {
    std::vector<Index> work{first};
    while (!work.empty()) {
        const Index g = work.back();
        work.pop_back();
        if (staying_[g] == 1) {
            for (const Index id : members_[g])
                if (!removed_[id])
                    freed_.push_back(id);
        } else if (staying_[g] == 0) {
            // Gone with all its dependents: the groups it needs no longer wait on it.
            for (const Index id : members_[g])
                for (const Index need : graph_.needs[id])
                    if (group_[need] != g && --waiting_[group_[need]] == 0)
                        work.push_back(group_[need]);
        }
    }
}

[[noreturn]] void refuse(const std::string& id, const ProjectLock& lock,
                         const std::vector<std::string>& named) {
    std::unordered_map<std::string, std::vector<std::string>> map;
    for (const LockedItem& item : lock.items) {
        std::vector<std::string>& needs = map[item.id];
        needs.insert(needs.end(), item.dependencies.begin(), item.dependencies.end());
    }
    const std::unordered_set<std::string> removal(named.begin(), named.end());
    std::vector<std::string> staying;
    for (std::string& dependent : DependencyGraph::dependents(id, map))
        if (removal.count(dependent) == 0)
            staying.push_back(std::move(dependent));
    throw CLIError("has_dependents",
                   "\"" + id + "\" is needed by: " + joined(staying, ", ") + ". Nothing was changed.",
                   "Remove those first, or use --force.", std::nullopt, ExitCode::conflict);
}

} // namespace

std::vector<std::string> removal(const ProjectLock& lock, std::vector<std::string> named, bool force,
                                 bool prune) {
    const LockGraph graph(lock);
    std::vector<Index> removed;
    for (const std::string& id : named)
        removed.push_back(graph.numbers.at(id));
    Clearance clearance(graph, removed);

    if (!force)
        for (const Index id : removed)
            if (!clearance.dependentsRemoved(id))
                refuse(graph.ids[id], lock, named);
    if (!prune)
        return named;

    // The lock entries of the ids that may go now. Taking the first at or
    // after the entry last taken, or else starting a new round at the top,
    // adds them in the order that rounds through the whole lock would.
    std::set<Index> ready;
    const auto offer = [&] {
        for (const Index id : clearance.takeFreed())
            if (!graph.requested[id])
                ready.insert(graph.entries[id].begin(), graph.entries[id].end());
    };
    offer();
    Index next = 0;
    while (!ready.empty()) {
        auto taken = ready.lower_bound(next);
        if (taken == ready.end())
            taken = ready.begin();
        next = *taken + 1;
        const Index id = graph.idOf[*taken];
        for (const Index entry : graph.entries[id])
            ready.erase(entry);
        named.push_back(graph.ids[id]);
        clearance.remove(id);
        offer();
    }
    return named;
}

} // namespace corvel::RemovalPlan
