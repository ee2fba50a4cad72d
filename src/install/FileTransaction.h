#pragma once
// Applies a list of file changes to a project as one unit. New contents are
// staged under .corvel-staging/<UUID>/new/ first; then every change is
// committed by one journal rewrite and at most two renames (old file into
// backup/, new content into place). On an error or a cancellation the journal
// is replayed backwards; after the death of the process the next recover()
// does the same. Flushes are batched: the staged files together, then a
// durable record of the whole change (changes.json), then the steps with no
// flush, then every directory the steps changed. The journal and then the
// record are unlinked before anything else is cleaned up: the record's unlink
// is the point from which the transaction counts as done.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Cancellation.h"
#include "cli/Project.h"
#include "install/FileChange.h"

namespace corvel {

class FileTransaction {
  public:
    static constexpr std::string_view stagingDirectoryName = ".corvel-staging";
    /// In a transaction directory: every change of the transaction as a journal
    /// entry without backups, sealed with its own checksum and written durably
    /// before the first step. While it is there the transaction is unfinished;
    /// its removal is the commit point.
    static constexpr std::string_view recordName = "changes.json";

    struct Journal {
        struct Entry {
            std::string path;
            FileChange::Action action = FileChange::Action::write;
            /// "backup/<index>" when something was at the path as the step began.
            std::optional<std::string> backup;
            /// A write's: the SHA-256 of the bytes the step puts at the path. A
            /// roll-back removes the file there only while it still holds them.
            std::optional<std::string> sha256{};

            friend bool operator==(const Entry&, const Entry&) = default;
        };
        std::vector<Entry> entries;

        /// Compact JSON, every "/" written as "\/".
        std::string encode() const;
        /// The text of one entry inside encode()'s list.
        static std::string encodeEntry(const Entry& entry);
        /// encode()'s text around `entries`, the encoded entries joined by ",".
        static std::string encodeList(std::string_view entries);
        /// The text of the list of changes: encode()'s object with one more
        /// member, "sha256", the SHA-256 of encode()'s text, so that a list
        /// changed after it was written can be told.
        std::string encodeSealed() const;
        /// Whether `seal`, the "sha256" member of a list of changes, is the
        /// checksum of this list.
        bool isSealedBy(const std::string& seal) const;
        /// None when the bytes are not a journal. `seal`, when given, receives
        /// the top-level "sha256" member (none without one).
        static std::optional<Journal> decode(std::string_view bytes,
                                             std::optional<std::string>* seal = nullptr);
        /// Whether an entry carries a checksum, as every write that this
        /// version records does; older versions recorded none.
        bool hasChecksums() const;

        friend bool operator==(const Journal&, const Journal&) = default;
    };

    /// Raised by the simulated abandonment; never leaves apply().
    struct Abandoned : std::exception {
        const char* what() const noexcept override { return "The transaction was abandoned."; }
    };

    /// The places where a test can stop the process (or look at the disk).
    enum class Point {
        staged,         // new/<i> written
        journalWriting, // entry i is about to be written: journal.json holds entries 0..i-1
        journalWritten, // journal.json holds entry i
        backupMoved,    // whatever was at path i is in backup/<i>
        parentCreated,  // the parent directories of path i exist
        contentMoved,   // new/<i> is at path i
        lastStep,       // every change is in place, the journal still there
        journalRemoved, // journal.json and changes.json unlinked: the transaction is done
        cleaningUp,     // backup/ removed, the rest of the directory not yet
        restoring,      // roll-back: entry i about to be undone (a test may throw a filesystem_error here)
        restored,       // roll-back: entry i undone
    };
    using Checkpoint = std::function<void(Point, std::size_t index)>;

    explicit FileTransaction(Project project);

    Project project;
    /// Tests: the commit fails before step n.
    std::optional<std::int64_t> failAfterChanges;
    /// Tests: the commit stops before step n and apply() returns, leaving everything as it is.
    std::optional<std::int64_t> abandonAfterChanges;
    /// Checked before every commit step; none: the transaction cannot be cancelled.
    std::shared_ptr<const CancellationToken> cancellation;
    /// Tests: called at each named point.
    Checkpoint checkpoint;

    /// Every change in place, or (on a thrown error) none of them. When the
    /// roll-back after an error cannot finish, its directory stays for a later
    /// recovery and the error, wrapped as a CLIError with its code and exit
    /// code, gets a hint that says so. A failure after the commit point (the
    /// clean-up) is not reported: the changes are in place.
    void apply(const std::vector<FileChange>& changes);

    /// A leftover that a roll-back could not finish: its directory stays, so
    /// that a later recovery can try again.
    struct Unfinished {
        enum class Cause {
            failed,      ///< an entry could not be undone, or a look at a path failed
            fileChanged, ///< a file the transaction wrote was changed since; `file` names it
            damaged,     ///< its journal or list of changes is not one this program wrote
        };

        std::filesystem::path directory;
        /// Why, as a clause: `a directory is in the way at "Sources/A.swift"`.
        std::string reason;
        /// The system's error behind the reason, when there is one.
        std::error_code error{};
        /// Every project file is back; only the directory could not be cleared away.
        bool projectRestored = false;
        Cause cause = Cause::failed;
        /// The changed file's project path.
        std::string file{};
        /// With `projectRestored`: whether this roll-back undid a step, or
        /// found nothing to undo.
        bool undidSteps = false;

        /// Whether the reason is a full disk (or an exhausted quota).
        bool diskFull() const;
    };

    /// What one roll-back did.
    struct RolledBack {
        /// Entries whose step was undone: an old file put back, or a file the
        /// step wrote removed.
        std::size_t stepsUndone = 0;
        /// Set when the directory stays.
        std::optional<Unfinished> unfinished;
    };

    struct Recovered {
        /// Leftovers rolled back completely, their directories gone, that had
        /// at least one step to undo. A leftover with nothing to undo (a run
        /// that died while staging, or in the clean-up after its commit) is
        /// cleared away without being counted.
        std::int64_t count = 0;
        /// The others, in the order they were tried.
        std::vector<Unfinished> unfinished;
    };

    /// What interrupted runs left: the entries of the staging folder, newest
    /// first, symlinks skipped; none when nothing is at the staging folder's
    /// path, or something that is not a real directory (which a transaction
    /// refuses). A staging folder or an entry of it that cannot be looked at or
    /// listed to its end throws "staging_unreadable" (exit 1): what it holds
    /// cannot be told, so nothing may go ahead as if it held nothing.
    static std::vector<std::filesystem::path> leftovers(const Project& project);

    /// Rolls back every leftover transaction directory, newest first. Throws
    /// only what `leftovers` throws, before anything is changed.
    static Recovered recover(const Project& project, const Checkpoint& checkpoint = {});

    /// Undoes one transaction directory from its journal, entries from the last
    /// to the first, and removes it. A file that a write put in place goes
    /// back to the staging folder (and its old content back in its place) only
    /// while it holds the bytes written there. The roll-back stops at the first
    /// entry it cannot undo (one with a move the process may not make stops
    /// before anything of it is moved): the entries before it stay as they
    /// are, those after it are undone, and the directory stays for a later
    /// recovery to go on from there. A journal or list of changes that is
    /// there but not one this program wrote keeps the directory as well,
    /// undoing nothing. Never fails.
    static RolledBack rollBack(const std::filesystem::path& staging, const Project& project,
                               const Checkpoint& checkpoint = {});

    /// Why `rollBack` would stop on the transaction directory `staging`, found
    /// the same way by looking only: nothing is written and no link followed.
    /// A move the process may not make (a folder it may not write in, a file
    /// system mounted read-only) is foreseen. None when it would undo every
    /// step (a move that fails though it was allowed, or a failure to remove
    /// the directory, cannot be foreseen).
    static std::optional<Unfinished> foresee(const std::filesystem::path& staging, const Project& project);

  private:
    /// `error` with the hint of a roll-back that stopped for `unfinished`'s reason.
    static CLIError partlyRestored(std::exception_ptr error, const Unfinished& unfinished);
    /// Writes the new contents and the list of changes; returns that list.
    Journal stage(const std::filesystem::path& directory, const std::vector<FileChange>& changes,
                  bool createdRoot);
    /// Returns the directories whose entries the commit changed.
    std::vector<std::filesystem::path> commit(const std::filesystem::path& directory,
                                              const std::vector<FileChange>& changes, const Journal& record);
    /// The commit point: flushes what the steps moved, then unlinks the journal.
    static void markDone(const std::filesystem::path& directory,
                         const std::vector<std::filesystem::path>& touched);
    void finish(const std::filesystem::path& directory, const std::vector<FileChange>& changes);
    void removeEmptyParents(std::string_view path) const;
    static void removeIfEmpty(const std::filesystem::path& directory);
    void reach(Point point, std::size_t index) const;
};

} // namespace corvel
