// Undoing transactions: the roll-back of one transaction directory from its
// journal, and the recovery of every leftover of a project.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "install/FileTransaction.h"
#include "install/TransactionFiles.h"
#include "registry/AtomicFile.h"
#include "registry/RegularFile.h"

namespace corvel {
namespace fs = std::filesystem;
using TransactionFiles::EntryKind;

namespace {

// Far beyond any journal this program writes (about 500 bytes per change).
constexpr std::int64_t maximumJournalBytes = std::int64_t{64} << 20;

// The journal of a transaction directory; none when it is missing, not a
// regular file, too large or not a journal.
std::optional<FileTransaction::Journal> readJournal(const fs::path& file) {
    std::string bytes;
    try {
        bytes = RegularFile::read(file, RegularFile::FinalLink::refuse, maximumJournalBytes);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    if (static_cast<std::int64_t>(bytes.size()) > maximumJournalBytes)
        return std::nullopt;
    return FileTransaction::Journal::decode(bytes);
}

// Puts a backup back at its target. Never removes a directory standing there.
bool restore(const fs::path& target, const fs::path& backup) {
    const EntryKind there = TransactionFiles::entryKind(target);
    if (there == EntryKind::directory)
        return false;
    if (there != EntryKind::none && ::unlink(target.c_str()) != 0)
        return false;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return false;
    try {
        TransactionFiles::moveNoReplace(backup, target);
    } catch (const fs::filesystem_error&) {
        return false;
    }
    return true;
}

// Removes the file a write step created. Never removes a directory.
bool removeCreated(const fs::path& target) {
    const EntryKind there = TransactionFiles::entryKind(target);
    if (there == EntryKind::none)
        return true;
    if (there == EntryKind::directory)
        return false;
    return ::unlink(target.c_str()) == 0;
}

} // namespace

void FileTransaction::rollBack(const fs::path& staging, const Project& project,
                               const Checkpoint& checkpoint) {
    try {
        const EntryKind kind = TransactionFiles::entryKind(staging);
        if (kind == EntryKind::other)
            ::unlink(staging.c_str());
        if (kind != EntryKind::directory)
            return; // nothing there, a stray file, or a link left alone
        const fs::path backups = staging / "backup";
        if (TransactionFiles::entryKind(backups) == EntryKind::symlink)
            return;

        const auto journal = readJournal(staging / "journal.json");
        // Set when something of the old state could not be put back: the
        // directory then stays, so that a later recovery tries again.
        bool keep = false;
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
            const bool backupThere = ownBackup && TransactionFiles::entryKind(backup) != EntryKind::none;

            fs::path target;
            try {
                target = project.url(entry.path);
            } catch (...) {
                keep = keep || backupThere;
                continue;
            }
            bool done = true;
            if (backupThere)
                done = restore(target, backup);
            else if (!entry.backup && entry.action == FileChange::Action::write)
                done = removeCreated(target);
            if (!done) {
                keep = true;
                continue;
            }
            touched.push_back(target.parent_path());
            undone.push_back(k);
            if (checkpoint)
                checkpoint(Point::restored, k);
        }
        for (const auto& parent : touched)
            TransactionFiles::trySyncDirectory(parent);
        if (keep) {
            // The next try must not undo these entries again: a file made at
            // such a path since then is the developer's.
            Journal rest = *journal;
            for (const std::size_t k : undone)
                rest.entries[k] = {rest.entries[k].path, FileChange::Action::delete_, std::nullopt};
            AtomicFile::write(staging / "journal.json", rest.encode());
            return;
        }
        const fs::path journalFile = staging / "journal.json";
        ::unlink(journalFile.c_str());
        TransactionFiles::trySyncDirectory(staging);
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        removeIfEmpty(staging.parent_path());
    } catch (...) {
        // A roll-back never fails; what could not be done stays for the next recovery.
    }
}

std::int64_t FileTransaction::recover(const Project& project, const Checkpoint& checkpoint) {
    const fs::path stagingRoot = project.root() / stagingDirectoryName;
    if (TransactionFiles::entryKind(stagingRoot) != EntryKind::directory)
        return 0;
    std::vector<std::pair<struct timespec, fs::path>> leftovers;
    try {
        std::error_code error;
        for (fs::directory_iterator it(stagingRoot, error), end; !error && it != end; it.increment(error)) {
            struct stat status {};
            if (::lstat(it->path().c_str(), &status) != 0 || S_ISLNK(status.st_mode))
                continue;
            leftovers.emplace_back(status.st_mtim, it->path());
        }
    } catch (...) {
        return 0;
    }
    // Newest first, so that nested leftovers are undone in the reverse order of their making.
    std::sort(leftovers.begin(), leftovers.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec)
            return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec)
            return a.first.tv_nsec > b.first.tv_nsec;
        return a.second > b.second;
    });
    for (const auto& leftover : leftovers)
        rollBack(leftover.second, project, checkpoint);
    removeIfEmpty(stagingRoot);
    return static_cast<std::int64_t>(leftovers.size());
}

} // namespace corvel
