// Undoing transactions: the roll-back of one transaction directory from its
// journal, and the recovery of every leftover of a project.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/AtomicFile.h"
#include "base/DirectoryListing.h"
#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "install/FileTransaction.h"
#include "install/TransactionFiles.h"
#include "registry/FileKind.h"

namespace corvel {
namespace fs = std::filesystem;
using FileKind::EntryKind;

namespace {

// Far beyond any journal this program writes (about 500 bytes per change).
constexpr std::int64_t maximumJournalBytes = std::int64_t{64} << 20;

// Why a roll-back stops before its end: a clause, and the system's error.
struct Stop {
    std::string reason;
    std::error_code error;
};

// The journal of a transaction directory; none when it is missing, not a
// regular file (a link included), too large or not a journal. One that is
// there but cannot be read stops the roll-back: without it, what the steps did
// cannot be told, and the backups must stay.
// `what` names it in the reason ("its journal").
std::optional<FileTransaction::Journal> readJournal(const fs::path& file, std::string_view what) {
    std::string bytes;
    try {
        bytes = RegularFile::read(file, RegularFile::FinalLink::refuse, maximumJournalBytes);
    } catch (const fs::filesystem_error& error) {
        const std::error_code code = error.code();
        if (FailedLook::isAbsence(code) || code == std::errc::too_many_symbolic_link_levels ||
            code == RegularFile::notRegularFile())
            return std::nullopt;
        throw Stop{std::string(what) + " could not be read (" + code.message() + ")", code};
    }
    if (static_cast<std::int64_t>(bytes.size()) > maximumJournalBytes)
        return std::nullopt;
    return FileTransaction::Journal::decode(bytes);
}

// Raised by the undo of an entry that finds a directory at its path.
struct DirectoryInTheWay {};

[[noreturn]] void fail(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Removes what a write step moved into place at `target`. Never removes a directory.
void removePlaced(const fs::path& target) {
    const EntryKind there = FileKind::entryKind(target);
    if (there == EntryKind::directory)
        throw DirectoryInTheWay();
    if (there != EntryKind::none && ::unlink(target.c_str()) != 0)
        fail("cannot remove", target);
}

// Puts a backup back at its target. What stands there is removed only when
// the step itself `placed` it; anything else makes the move back fail.
void restore(const fs::path& target, const fs::path& backup, bool placed) {
    if (placed)
        removePlaced(target);
    fs::create_directories(target.parent_path());
    TransactionFiles::moveNoReplace(backup, target);
}

// The journal of the changes in `record`, for a directory whose journal may
// have lagged behind the steps (the journal was not flushed, the moves were):
// the journal's own entry where there is one; else the step's backup, if it
// was made; else, for a write whose staged file is gone, the file it put in
// place; else a step that did nothing. Steps that did nothing after the last
// one that did something are left out: they were never begun.
FileTransaction::Journal completed(const FileTransaction::Journal& record,
                                   const std::optional<FileTransaction::Journal>& journal,
                                   const fs::path& staging) {
    FileTransaction::Journal result;
    const std::size_t journaled = journal ? std::min(journal->entries.size(), record.entries.size()) : 0;
    std::size_t begun = journaled;
    for (std::size_t k = 0; k < record.entries.size(); ++k) {
        const std::string index = std::to_string(k);
        const FileTransaction::Journal::Entry& intended = record.entries[k];
        if (k < journaled) {
            result.entries.push_back(journal->entries[k]);
        } else if (FileKind::entryKind(staging / "backup" / index) != EntryKind::none) {
            result.entries.push_back({intended.path, intended.action, "backup/" + index});
            begun = k + 1;
        } else if (intended.action == FileChange::Action::write &&
                   FileKind::entryKind(staging / "new" / index) == EntryKind::none) {
            result.entries.push_back({intended.path, FileChange::Action::write, std::nullopt});
            begun = k + 1;
        } else {
            result.entries.push_back({intended.path, FileChange::Action::delete_, std::nullopt});
        }
    }
    result.entries.resize(begun);
    return result;
}

std::string quotedPath(std::string_view path) {
    return "\"" + RegistryText::clip(path, RegistryText::messageLimit) + "\"";
}

// A path below the project root as the project names it.
std::string projectPath(const fs::path& path, const Project& project) {
    const fs::path relative = path.lexically_relative(project.root());
    return relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

void writeJournal(const fs::path& staging, const FileTransaction::Journal& journal) {
    try {
        AtomicFile::write(staging / "journal.json", journal.encode());
    } catch (const fs::filesystem_error& error) {
        throw Stop{"its journal could not be written (" + error.code().message() + ")", error.code()};
    }
}

} // namespace

std::optional<FileTransaction::Unfinished>
FileTransaction::rollBack(const fs::path& staging, const Project& project, const Checkpoint& checkpoint) {
    // Why the directory stays: the first thing that could not be undone.
    std::optional<Unfinished> failure;
    // Set once every entry is undone: a later failure leaves the project as it was.
    bool entriesUndone = false;
    const auto failed = [&](std::string reason, std::error_code error = {}) {
        if (!failure)
            failure = Unfinished{staging, std::move(reason), error, entriesUndone};
    };
    const auto removalFailed = [&](std::error_code error) {
        failed("it could not be removed (" + error.message() + ")", error);
        return failure;
    };
    try {
        const EntryKind kind = FileKind::entryKind(staging);
        if (kind == EntryKind::other) {
            // A stray file: no project file was ever touched by it.
            entriesUndone = true;
            if (::unlink(staging.c_str()) != 0)
                return removalFailed(std::error_code(errno, std::generic_category()));
        }
        if (kind != EntryKind::directory)
            return std::nullopt; // nothing there, a stray file, or a link left alone
        const fs::path backups = staging / "backup";
        if (FileKind::entryKind(backups) == EntryKind::symlink)
            return Unfinished{staging, "its backup folder is a symbolic link"};

        auto journal = readJournal(staging / "journal.json", "its journal");
        const fs::path recordFile = staging / recordName;
        if (const auto record = readJournal(recordFile, "its list of changes")) {
            // The whole journal goes to disk before any step is undone, so
            // that a roll-back cut short is taken up from the same entries.
            // With no step begun there is nothing to undo and nothing to write:
            // a full disk does not keep such a directory.
            Journal whole = completed(*record, journal, staging);
            if (!whole.entries.empty() && (!journal || whole != *journal))
                writeJournal(staging, whole);
            journal = std::move(whole);
        }
        std::vector<fs::path> touched;
        std::vector<std::size_t> undone;
        const std::size_t count = journal ? journal->entries.size() : 0;
        for (std::size_t k = count; k-- > 0;) {
            const Journal::Entry& entry = journal->entries[k];
            const std::string index = std::to_string(k);
            // Only the backup this program names for entry k is ever taken.
            const bool ownBackup = entry.backup && *entry.backup == "backup/" + index;
            if (entry.backup && !ownBackup)
                continue;
            const fs::path backup = backups / index;
            const bool backupThere = ownBackup && FileKind::entryKind(backup) != EntryKind::none;
            // The step's new content left its staged file only by the move
            // into place: while the staged file is there, whatever stands at
            // the path was never put there by this transaction.
            const bool placed = entry.action == FileChange::Action::write &&
                                FileKind::entryKind(staging / "new" / index) == EntryKind::none;

            fs::path target;
            try {
                target = project.url(entry.path);
            } catch (...) {
                // A created file behind a link is not this program's to remove.
                if (backupThere)
                    failed("there is no safe way back to " + quotedPath(entry.path));
                continue;
            }
            try {
                if (checkpoint)
                    checkpoint(Point::restoring, k);
                if (backupThere)
                    restore(target, backup, placed);
                else if (!entry.backup && placed)
                    removePlaced(target);
            } catch (const DirectoryInTheWay&) {
                failed("a directory is in the way at " + quotedPath(entry.path));
                continue;
            } catch (const fs::filesystem_error& error) {
                failed(quotedPath(entry.path) +
                           (backupThere ? " could not be put back (" : " could not be removed (") +
                           error.code().message() + ")",
                       error.code());
                continue;
            }
            touched.push_back(target.parent_path());
            undone.push_back(k);
            if (checkpoint)
                checkpoint(Point::restored, k);
        }
        for (const auto& parent : touched)
            TransactionFiles::trySyncDirectory(parent);
        if (failure) {
            // The next try must not undo these entries again: a file made at
            // such a path since then is the developer's.
            Journal rest = *journal;
            for (const std::size_t k : undone)
                rest.entries[k] = {rest.entries[k].path, FileChange::Action::delete_, std::nullopt};
            writeJournal(staging, rest);
            return failure;
        }
        entriesUndone = true;
        // The record goes first: without the journal it would read the old
        // files put back as files the steps wrote.
        for (const fs::path& file : {recordFile, staging / "journal.json"})
            if (::unlink(file.c_str()) != 0 && errno != ENOENT)
                return removalFailed(std::error_code(errno, std::generic_category()));
        TransactionFiles::trySyncDirectory(staging);
        std::error_code error;
        fs::remove_all(staging, error);
        if (error)
            return removalFailed(error);
        removeIfEmpty(staging.parent_path());
    } catch (const Stop& stop) {
        failed(stop.reason, stop.error);
    } catch (const fs::filesystem_error& error) {
        // A look that failed: what it was about is named, with the system's word for it.
        const std::string at =
            error.path1().empty() ? "" : " at " + quotedPath(projectPath(error.path1(), project));
        failed("it stopped" + at + " (" + error.code().message() + ")", error.code());
    } catch (...) {
        // A roll-back never fails; what could not be done stays for the next recovery.
        failed("an unexpected error stopped it");
    }
    return failure;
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
                       quotedPath(projectPath(error.path1(), project)) + " could not be read (" +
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
        if (auto unfinished = rollBack(leftover, project, checkpoint))
            recovered.unfinished.push_back(std::move(*unfinished));
        else
            ++recovered.count;
    }
    removeIfEmpty(project.root() / stagingDirectoryName);
    return recovered;
}

} // namespace corvel
