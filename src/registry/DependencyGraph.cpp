/*
 * Computes an installation order by an iterative depth-first post-order walk over dependencies
 * fetched through a caller's lookup, and collects the transitive dependents of one identifier from
 * a plain map. installationOrder keeps an explicit stack of frames, a set of identifiers on the
 * current path to detect cycles, and a set of finished identifiers so each one is emitted once.
 * dependents inverts the map once, walks the inverted index with a worklist, then sorts the
 * result.
 */
#include "registry/DependencyGraph.h"

#include "registry/RegistryError.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace corvel::DependencyGraph {
namespace {

// One identifier being visited: its dependencies as the lookup returned them, and the index of the
// next one still to visit.
struct Frame {
    std::string id;
    std::vector<std::string> pending;
    std::size_t next = 0;
};

} // namespace

std::vector<std::string> installationOrder(const std::vector<std::string>& roots,
                                           const Lookup& dependencies) {
    std::unordered_set<std::string> finished;
    // Holds exactly the ids of the frames on the stack; a dependency found here closes a cycle.
    std::unordered_set<std::string> onPath;
    std::vector<Frame> stack;
    std::vector<std::string> result;

    const auto push = [&](const std::string& id) {
        std::vector<std::string> pending = dependencies(id);
        stack.push_back(Frame{id, std::move(pending), 0});
        onPath.insert(id);
    };

    for (const std::string& root : roots) {
        // Skips roots already emitted inside an earlier root's closure, and repeated roots.
        if (finished.count(root))
            continue;
        push(root);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.pending.size()) {
                // Moved out before pop_back, which destroys the frame that `top` refers to.
                std::string id = std::move(top.id);
                stack.pop_back();
                onPath.erase(id);
                finished.insert(id);
                result.push_back(std::move(id));
                continue;
            }
            // Copy: pushing a frame may move the stack's storage.
            const std::string dependency = top.pending[top.next++];
            if (finished.count(dependency))
                continue;
            if (onPath.count(dependency)) {
                // The cycle runs from the frame of the repeated id to the top, then repeats it: a
                // needs b, b needs a gives [a, b, a].
                auto first = std::find_if(stack.begin(), stack.end(),
                                          [&](const Frame& frame) { return frame.id == dependency; });
                std::vector<std::string> cycle;
                for (; first != stack.end(); ++first)
                    cycle.push_back(first->id);
                cycle.push_back(dependency);
                throw RegistryError::dependencyCycle(std::move(cycle));
            }
            push(dependency);
        }
    }
    return result;
}

std::vector<std::string> dependents(const std::string& id,
                                    const std::unordered_map<std::string, std::vector<std::string>>& map) {
    // Who names each identifier, built once: each key and each list entry is looked at once.
    std::unordered_map<std::string_view, std::vector<std::string_view>> neededBy;
    // The views point into the map's keys and lists, which outlive this function's use of them.
    for (const auto& [key, list] : map)
        for (const std::string& dependency : list)
            neededBy[dependency].push_back(key);
    std::unordered_set<std::string_view> found;
    std::vector<std::string_view> work{id};
    while (!work.empty()) {
        const std::string_view current = work.back();
        work.pop_back();
        const auto names = neededBy.find(current);
        if (names == neededBy.end())
            continue;
        for (const std::string_view key : names->second)
            if (key != id && found.insert(key).second)
                work.push_back(key);
    }
    // Sorted because the set's iteration order is unspecified.
    std::vector<std::string> sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace corvel::DependencyGraph
