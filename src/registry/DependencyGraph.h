#pragma once
// Orders components after their dependencies and finds the components that
// depend on a given one. Identifiers are compared for exact equality.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel::DependencyGraph {

/// Answers the dependencies of one identifier, in the order to visit them.
/// It may throw an error of the caller's choosing.
using Lookup = std::function<std::vector<std::string>(const std::string&)>;

/// Every identifier reachable from the roots, each once, after all of its
/// dependencies; the first root's whole closure comes first. Iterative
/// depth-first post-order: the lookup is called once per identifier, in
/// pre-order. Throws the lookup's own error unchanged, or
/// RegistryError::dependencyCycle with the closing path (first == last).
std::vector<std::string> installationOrder(const std::vector<std::string>& roots, const Lookup& dependencies);

/// The direct and indirect dependents of `id` in the map (keys only), without
/// `id` itself, sorted by byte order. Time linear in the map's keys and
/// entries (and the sort).
std::vector<std::string> dependents(const std::string& id,
                                    const std::unordered_map<std::string, std::vector<std::string>>& map);

} // namespace corvel::DependencyGraph
