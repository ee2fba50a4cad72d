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
#include "install/TransactionFiles.h"
#include "registry/FileKind.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"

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

// Raised by the undo of an entry that finds a directory at its path.
struct DirectoryInTheWay {};

// What stands at a write's path compared with the bytes the write put there.
enum class Content { gone, same, changed };

// A link, or anything but a regular file, is not what the step put there.
Content compare(const fs::path& target, const std::string& path, const std::string& sha256) {
    try {
        return RegistryHash::sha256OfFile(target) == sha256 ? Content::same : Content::changed;
    } catch (const fs::filesystem_error& error) {
        const std::error_code code = error.code();
        if (FailedLook::isAbsence(code))
            return Content::gone;
        if (code == RegularFile::notRegularFile() || code == std::errc::too_many_symbolic_link_levels)
            return Content::changed;
        throw Stop{RegistryText::quoted(path) +
                       " could not be read to tell whether it changed after the interrupted operation wrote "
                       "it (" +
                       code.message() + ")",
                   code};
    }
}

[[noreturn]] void fail(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Removes what a write step moved into place at `target` (the project path
// `path`), while it still holds the bytes the step wrote (`sha256`; without
// one, from a journal that records none, whatever file is there). Never
// removes a directory. False when nothing is there.
bool removePlaced(const fs::path& target, const std::string& path, const std::optional<std::string>& sha256) {
    const EntryKind there = FileKind::entryKind(target);
    if (there == EntryKind::none)
        return false;
    if (there == EntryKind::directory)
        throw DirectoryInTheWay();
    if (sha256) {
        const Content content = compare(target, path, *sha256);
        if (content == Content::gone)
            return false;
        if (content == Content::changed)
            throw Stop{RegistryText::quoted(path) + " changed after the interrupted operation wrote it",
                       {},
                       Cause::fileChanged,
                       path};
    }
    if (::unlink(target.c_str()) != 0)
        fail("cannot remove", target);
    return true;
}

// Undoes entry k of `journal`. True when it changed something: a file it put
// back or removed. Throws the reason it could not be undone.
bool undo(const Journal& journal, std::size_t k, const fs::path& staging, const Project& project,
          const FileTransaction::Checkpoint& checkpoint, std::vector<fs::path>& touched) {
    const Journal::Entry& entry = journal.entries[k];
    const std::string index = std::to_string(k);
    // Only the backup this program names for entry k is ever taken.
    const bool ownBackup = entry.backup && *entry.backup == "backup/" + index;
    const fs::path backup = staging / "backup" / index;
    const bool backupThere = ownBackup && FileKind::entryKind(backup) != EntryKind::none;
    // The step's new content left its staged file only by the move into
    // place: while the staged file is there, whatever stands at the path was
    // never put there by this transaction. Where the entry names a backup that
    // is gone, the old file is already back.
    const bool removes = entry.action == FileChange::Action::write && (backupThere || !entry.backup) &&
                         FileKind::entryKind(staging / "new" / index) == EntryKind::none;

    // Only the refusal of the path (a link on the way) is "no safe way back";
    // a look on the way that fails stops the roll-back with its own error. A
    // file made behind such a link is not this program's to remove.
    fs::path target;
    if (backupThere || removes) {
        bool refused = false;
        try {
            target = project.url(entry.path);
        } catch (const CLIError&) {
            refused = true;
        } catch (const RegistryError&) {
            refused = true;
        }
        if (refused && backupThere)
            throw Stop{"there is no safe way back to " + RegistryText::quoted(entry.path)};
    }
    bool undone = false;
    try {
        if (checkpoint)
            checkpoint(FileTransaction::Point::restoring, k);
        if (!target.empty()) {
            if (removes)
                undone = removePlaced(target, entry.path, entry.sha256);
            if (backupThere) {
                fs::create_directories(target.parent_path());
                TransactionFiles::moveNoReplace(backup, target);
                undone = true;
            }
        }
    } catch (const DirectoryInTheWay&) {
        throw Stop{"a directory is in the way at " + RegistryText::quoted(entry.path)};
    } catch (const fs::filesystem_error& error) {
        throw Stop{RegistryText::quoted(entry.path) +
                       (backupThere ? " could not be put back (" : " could not be removed (") +
                       error.code().message() + ")",
                   error.code()};
    }
    if (undone)
        touched.push_back(target.parent_path());
    if (checkpoint)
        checkpoint(FileTransaction::Point::restored, k);
    return undone;
}

// A failed look on the way, with what it was about named and the system's word for it.
Stop stopAt(const fs::filesystem_error& error, const Project& project) {
    const std::string at =
        error.path1().empty() ? "" : " at " + RegistryText::quoted(projectPath(error.path1(), project));
    return Stop{"it stopped" + at + " (" + error.code().message() + ")", error.code()};
}

} // namespace

FileTransaction::RolledBack FileTransaction::rollBack(const fs::path& staging, const Project& project,
                                                      const Checkpoint& checkpoint) {
    RolledBack result;
    // Why the directory stays: the first thing that stopped the roll-back.
    const auto stopped = [&](Stop why, bool projectRestored) {
        if (!result.unfinished)
            result.unfinished = Unfinished{staging,   std::move(why.reason), why.error, projectRestored,
                                           why.cause, std::move(why.file)};
    };
    const auto notRemoved = [&](std::error_code error) {
        stopped(Stop{"it could not be removed (" + error.message() + ")", error}, true);
        return result;
    };
    try {
        const EntryKind kind = FileKind::entryKind(staging);
        if (kind == EntryKind::other) {
            // A stray file: no project file was ever touched by it.
            if (::unlink(staging.c_str()) != 0)
                return notRemoved(std::error_code(errno, std::generic_category()));
            return result;
        }
        if (kind != EntryKind::directory)
            return result; // nothing there, or a link left alone
        if (FileKind::entryKind(staging / "backup") == EntryKind::symlink)
            throw Stop{"its backup folder is a symbolic link"};

        if (const std::optional<Journal> journal = RollBackJournal::toUndo(staging)) {
            // Strictly from the last entry to the first, stopping at the first
            // that cannot be undone: the steps before it stay as they are.
            std::vector<fs::path> touched;
            const std::size_t count = journal->entries.size();
            std::size_t next = count; // entries from `next` on are undone
            while (next > 0) {
                try {
                    result.stepsUndone += undo(*journal, next - 1, staging, project, checkpoint, touched);
                } catch (const Stop& why) {
                    stopped(why, false);
                    break;
                } catch (const fs::filesystem_error& error) {
                    stopped(stopAt(error, project), false);
                    break;
                }
                --next;
            }
            for (const auto& parent : touched)
                TransactionFiles::trySyncDirectory(parent);
            if (result.unfinished) {
                // The next try goes on from the entry that stopped this one
                // and must not undo the later ones again: a file made at such
                // a path since then is the developer's.
                if (next < count) {
                    Journal rest = *journal;
                    for (std::size_t k = next; k < count; ++k)
                        rest.entries[k] = {rest.entries[k].path, FileChange::Action::delete_, std::nullopt};
                    RollBackJournal::write(staging, rest);
                }
                return result;
            }
        }
        // The record goes first: without the journal it would read the old
        // files put back as files the steps wrote.
        for (const fs::path& file : {staging / recordName, staging / "journal.json"})
            if (::unlink(file.c_str()) != 0 && errno != ENOENT)
                return notRemoved(std::error_code(errno, std::generic_category()));
        TransactionFiles::trySyncDirectory(staging);
        std::error_code error;
        fs::remove_all(staging, error);
        if (error)
            return notRemoved(error);
        removeIfEmpty(staging.parent_path());
    } catch (const Stop& why) {
        stopped(why, false);
    } catch (const fs::filesystem_error& error) {
        stopped(stopAt(error, project), false);
    } catch (...) {
        // A roll-back never fails; what could not be done stays for the next recovery.
        stopped(Stop{"an unexpected error stopped it"}, false);
    }
    return result;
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
