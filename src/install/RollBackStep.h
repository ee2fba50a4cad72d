#pragma once
// What undoing one journal entry takes, decided by looking only: nothing is
// written and no symbolic link is followed. The roll-back carries the decision
// out; doctor reports it, so that both always agree.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/Project.h"
#include "install/FileTransaction.h"
#include "install/RollBackJournal.h"

namespace corvel::RollBackStep {

struct Step {
    enum class Action {
        none,    ///< nothing of the step is in the project
        restore, ///< the saved copy goes back to the free path
        remove,  ///< the file the step put in place goes back to the staging folder
        replace, ///< remove, then restore
    };
    Action action = Action::none;
    /// The project file; set unless the action is none.
    std::filesystem::path target{};
    /// backup/<k>: where the step saved what was at the path.
    std::filesystem::path backup{};
    /// new/<k>: where the step's content was staged, and where a removal puts it back.
    std::filesystem::path staged{};

    /// Whether the placed file leaves the path for new/<k> (remove, replace).
    bool removes() const { return action == Action::remove || action == Action::replace; }
    /// Whether the saved copy leaves backup/<k> for the path (restore, replace).
    bool putsBack() const { return action == Action::restore || action == Action::replace; }
};

/// The undo of entry `k` of a transaction directory `staging`, or why there is
/// none: throws `RollBackJournal::Stop` when undoing it would lose or hide a
/// file (a file changed since the step wrote it, a saved copy that is missing
/// or not a regular file, something in the way, no safe way to the path) or
/// when the process may not make one of its moves (a folder it leaves or
/// enters that the process may not write in, or on a file system mounted
/// read-only), and std::filesystem::filesystem_error when a look fails.
///
/// The step's content leaves new/<k> only by the move into place, and a
/// roll-back moves it back there: while new/<k> is there, what stands at the
/// path is not the step's. What the step put in place counts as its own only
/// while it holds the bytes written (an entry without a checksum, from an
/// older version, takes whatever file is there).
Step decide(const FileTransaction::Journal::Entry& entry, std::size_t k, const std::filesystem::path& staging,
            const Project& project);

/// Why the moves of `step` for the project path `path` cannot be made, with
/// the system's error: `"<path>" could not be put back (<error>)` for a step
/// that puts a saved copy back, else `"<path>" could not be removed (<error>)`.
RollBackJournal::Stop notMoved(const std::string& path, const Step& step, std::error_code error);

} // namespace corvel::RollBackStep
