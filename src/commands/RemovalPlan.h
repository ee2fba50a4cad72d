#pragma once
// Which installed components `remove` takes out of the lock, and in which
// order it reports them. Works from the lock alone, in time near-linear in its
// entries and their dependencies.
//
// A component may go when every component that needs it, directly or through
// others, goes too. An id listed twice in the lock is one component: it needs
// what any of its entries needs, counts as asked for by name when any of them
// does, and stands at the place of each of its entries in the lock order.
// Dependencies on ids that are not in the lock count for nothing.

#include <string>
#include <vector>

#include "cli/ProjectLock.h"

namespace corvel::RemovalPlan {

/// `named` (distinct locked ids, in the order given), then with `prune` every
/// component installed only as a dependency that may go once the others have:
/// added round after round, each round going through the lock in order and
/// adding what may go at that moment, until a round adds none. Unless
/// `force`, throws CLIError "has_dependents" for the first of `named` that a
/// component staying behind needs, naming those components in byte order.
std::vector<std::string> removal(const ProjectLock& lock, std::vector<std::string> named, bool force,
                                 bool prune);

} // namespace corvel::RemovalPlan
