#pragma once
// Everything an install or update would do, worked out before anything is
// written: one plan per component, the file changes that carry it out, the
// lock as it will be afterwards, and the conflicts that forbid applying it.

#include <string>
#include <vector>

#include "cli/ProjectLock.h"
#include "install/FileChange.h"
#include "install/ItemPlan.h"

namespace corvel {

struct InstallPlan {
    /// A file changed locally, with the unified diff from its content to the registry's.
    struct Conflict {
        std::string path;
        std::string diff;

        friend bool operator==(const Conflict&, const Conflict&) = default;
    };

    /// In installation order.
    std::vector<ItemPlan> items;
    /// In the order decided; the lock file is not among them.
    std::vector<FileChange> changes;
    /// The lock once the plan is applied.
    ProjectLock lock;
    /// In the order found.
    std::vector<Conflict> conflicts;

    /// True when every item is unchanged (also when there are none); looks at nothing else.
    bool isNoOp() const;
    bool hasConflicts() const { return !conflicts.empty(); }
};

} // namespace corvel
