// Carrying out a plan, and the error that refuses a plan with conflicts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "install/InstallPlanner.h"
#include "registry/RegistryJSON.h"

namespace corvel {

namespace {

constexpr std::size_t excerptLines = 80;

/// The diff whole when it has at most 80 lines, else its first 80 lines and a
/// line telling how many were left out. A final line feed ends the last line.
std::string excerpt(const std::string& diff) {
    std::size_t lines = 0;
    std::size_t cut = std::string::npos; // where the 81st line begins
    for (std::size_t at = 0; at < diff.size(); ++at)
        if (diff[at] == '\n' && ++lines == excerptLines)
            cut = at;
    if (!diff.empty() && diff.back() != '\n')
        ++lines;
    if (lines <= excerptLines)
        return diff;
    return diff.substr(0, cut) + "\n\u2026 (" + std::to_string(lines - excerptLines) +
           " more lines; run `corvel diff` for the whole file)";
}

} // namespace

void InstallPlanner::apply(const InstallPlan& plan, std::optional<FileTransaction> transaction) const {
    if (plan.hasConflicts())
        throw conflictError(plan.conflicts);

    std::vector<FileChange> changes = plan.changes;
    // The lock goes last, so that an interruption at any step leaves the old lock with the old files.
    changes.push_back(FileChange::write(std::string(ProjectLock::fileName), RegistryJSON::encode(plan.lock)));

    if (!transaction)
        transaction.emplace(project);
    transaction->apply(changes);
}

CLIError InstallPlanner::conflictError(const std::vector<InstallPlan::Conflict>& conflicts) {
    std::string message = std::to_string(conflicts.size()) +
                          (conflicts.size() == 1 ? " file has" : " files have") +
                          " local changes or would be overwritten: ";
    std::string details;
    for (std::size_t at = 0; at < conflicts.size(); ++at) {
        if (at > 0)
            message += ", ";
        message += conflicts[at].path;
        details += excerpt(conflicts[at].diff) + "\n";
    }
    message += ". Nothing was changed.";
    return CLIError(
        "local_modifications", std::move(message),
        "Merge by hand: re-run with --write-incoming to get the registry version next to each file as "
        "<file>.incoming. Or re-run with --overwrite to replace them (the current content is saved as "
        "<file>.orig).",
        std::move(details), ExitCode::conflict);
}

} // namespace corvel
