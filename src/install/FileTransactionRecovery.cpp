// Undoing transactions: the roll-back of one transaction directory from its
// journal, and the recovery of every leftover of a project.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/DirectoryListing.h"
#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "install/FileTransaction.h"
#include "install/RollBackJournal.h"
#include "install/RollBackStep.h"
#include "install/TransactionFiles.h"
#include "registry/FileKind.h"

namespace corvel {
namespace fs = std::filesystem;
using FileKind::EntryKind;

namespace {

using Journal = FileTransaction::Journal;
using Unfinished = FileTransaction::Unfinished;
using Cause = Unfinished::Cause;
using RollBackJournal::Stop;

// A path below the project root as the project names it.
std::string projectPath(const fs::path& path, const Project& project) {
    const fs::path relative = path.lexically_relative(project.root());
    return relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

// Undoes entry k of `journal` as `RollBackStep::decide` says. True when it
// changed something: a file it put back or removed. Throws the reason it
// could not be undone.
bool undo(const Journal& journal, std::size_t k, const fs::path& staging, const Project& project,
          const FileTransaction::Checkpoint& checkpoint, std::vector<fs::path>& touched) {
    using Action = RollBackStep::Step::Action;
    const Journal::Entry& entry = journal.entries[k];
    const RollBackStep::Step step = RollBackStep::decide(entry, k, staging, project);
    try {
        if (checkpoint)
            checkpoint(FileTransaction::Point::restoring, k);
        // A placed file goes back where it came from, so that the disk itself
        // shows the step undone to a roll-back that is cut short.
        if (step.removes()) {
            TransactionFiles::makeDirectory(step.staged.parent_path());
            TransactionFiles::moveNoReplace(step.target, step.staged);
            // A folder made there since the look goes straight back: only the step's file may leave.
            if (FileKind::entryKind(step.staged) == EntryKind::directory) {
                TransactionFiles::moveNoReplace(step.staged, step.target);
                throw Stop{"a directory is in the way at " + RegistryText::quoted(entry.path)};
            }
        }
        if (step.putsBack()) {
            fs::create_directories(step.target.parent_path());
            TransactionFiles::moveNoReplace(step.backup, step.target);
        }
    } catch (const fs::filesystem_error& error) {
        // Allowed by the look, yet refused: a folder changed since, or the system had a reason of its own.
        throw RollBackStep::notMoved(entry.path, step, error.code());
    }
    if (step.action != Action::none)
        touched.push_back(step.target.parent_path());
    if (checkpoint)
        checkpoint(FileTransaction::Point::restored, k);
    return step.action != Action::none;
}

// A failed look on the way, with what it was about named and the system's word for it.
Stop stopAt(const fs::filesystem_error& error, const Project& project) {
    const std::string at =
        error.path1().empty() ? "" : " at " + RegistryText::quoted(projectPath(error.path1(), project));
    return Stop{"it stopped" + at + " (" + error.code().message() + ")", error.code()};
}

// The error being handled, as what stopped the roll-back of `staging`.
Unfinished stoppedBy(const fs::path& staging, const Project& project) {
    Stop why;
    try {
        throw;
    } catch (const Stop& stop) {
        why = stop;
    } catch (const fs::filesystem_error& error) {
        why = stopAt(error, project);
    } catch (...) {
        why = Stop{"an unexpected error stopped it"};
    }
    return Unfinished{staging, std::move(why.reason), why.error, false, why.cause, std::move(why.file)};
}

} // namespace

FileTransaction::RolledBack FileTransaction::rollBack(const fs::path& staging, const Project& project,
                                                      const Checkpoint& checkpoint) {
    RolledBack result;
    const auto notRemoved = [&](std::error_code error) {
        result.unfinished = Unfinished{staging,
                                       "it could not be removed (" + error.message() + ")",
                                       error,
                                       true,
                                       Cause::failed,
                                       {},
                                       result.stepsUndone > 0};
        return result;
    };
    try {
        const EntryKind kind = FileKind::entryKind(staging);
        if (kind == EntryKind::none || kind == EntryKind::symlink)
            return result; // nothing there, or a link left alone
        if (kind != EntryKind::directory) {
            // A stray file: no project file was ever touched by it.
            if (::unlink(staging.c_str()) != 0)
                return notRemoved(std::error_code(errno, std::generic_category()));
            return result;
        }

        if (const std::optional<Journal> journal = RollBackJournal::toUndo(staging)) {
            // Strictly from the last entry to the first, stopping at the first
            // that cannot be undone: the steps before it stay as they are, and
            // the disk shows the ones after it undone to the next try.
            std::vector<fs::path> touched;
            for (std::size_t k = journal->entries.size(); k-- > 0 && !result.unfinished;) {
                try {
                    result.stepsUndone += undo(*journal, k, staging, project, checkpoint, touched);
                } catch (...) {
                    result.unfinished = stoppedBy(staging, project);
                }
            }
            for (const auto& parent : touched)
                TransactionFiles::trySyncDirectory(parent);
            if (result.unfinished)
                return result;
        }
        // The journal goes first: beside the list alone, the disk shows every
        // step undone as one that never began.
        for (const fs::path& file : {staging / "journal.json", staging / recordName})
            if (::unlink(file.c_str()) != 0 && errno != ENOENT)
                return notRemoved(std::error_code(errno, std::generic_category()));
        TransactionFiles::trySyncDirectory(staging);
        std::error_code error;
        fs::remove_all(staging, error);
        if (error)
            return notRemoved(error);
        removeIfEmpty(staging.parent_path());
    } catch (...) {
        // A roll-back never fails; what could not be done stays for the next recovery.
        result.unfinished = stoppedBy(staging, project);
    }
    return result;
}

std::optional<FileTransaction::Unfinished> FileTransaction::foresee(const fs::path& staging,
                                                                    const Project& project) {
    try {
        if (FileKind::entryKind(staging) != EntryKind::directory)
            return std::nullopt;
        if (const std::optional<Journal> journal = RollBackJournal::toUndo(staging))
            for (std::size_t k = journal->entries.size(); k-- > 0;)
                RollBackStep::decide(journal->entries[k], k, staging, project);
    } catch (...) {
        return stoppedBy(staging, project);
    }
    return std::nullopt;
}

std::vector<fs::path> FileTransaction::leftovers(const Project& project) {
    const fs::path stagingRoot = project.root() / stagingDirectoryName;
    std::vector<std::pair<struct timespec, fs::path>> found;
    try {
        // Only nothing there means nothing to recover. A link or a file there
        // is no staging folder of this program's: a transaction refuses it.
        if (FileKind::entryKind(stagingRoot) != EntryKind::directory)
            return {};
        for (const std::string& name : DirectoryListing::names(stagingRoot, RegularFile::FinalLink::refuse)) {
            const fs::path path = stagingRoot / name;
            struct stat status {};
            if (::lstat(path.c_str(), &status) != 0) {
                if (FailedLook::isAbsence(errno))
                    continue; // gone since the listing
                throw FailedLook::error("look at", path, errno);
            }
            if (!S_ISLNK(status.st_mode))
                found.emplace_back(status.st_mtim, path);
        }
    } catch (const fs::filesystem_error& error) {
        throw CLIError("staging_unreadable",
                       RegistryText::quoted(projectPath(error.path1(), project)) + " could not be read (" +
                           error.code().message() + ").",
                       "Nothing was changed; the command can be run again once it can be read.", std::nullopt,
                       ExitCode::failure);
    }
    // Newest first, so that nested leftovers are undone in the reverse order of their making.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec)
            return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec)
            return a.first.tv_nsec > b.first.tv_nsec;
        return a.second > b.second;
    });
    std::vector<fs::path> paths;
    paths.reserve(found.size());
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

FileTransaction::Recovered FileTransaction::recover(const Project& project, const Checkpoint& checkpoint) {
    Recovered recovered;
    const std::vector<fs::path> found = leftovers(project);
    for (const fs::path& leftover : found) {
        RolledBack rolledBack = rollBack(leftover, project, checkpoint);
        if (rolledBack.unfinished)
            recovered.unfinished.push_back(std::move(*rolledBack.unfinished));
        else if (rolledBack.stepsUndone > 0)
            ++recovered.count;
    }
    removeIfEmpty(project.root() / stagingDirectoryName);
    return recovered;
}

} // namespace corvel
