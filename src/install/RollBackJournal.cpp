#include "install/RollBackJournal.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "registry/FileKind.h"

namespace corvel::RollBackJournal {
namespace fs = std::filesystem;
using FileKind::EntryKind;
using Journal = FileTransaction::Journal;
using Cause = FileTransaction::Unfinished::Cause;

namespace {

// Far beyond any journal this program writes (about 600 bytes per change).
constexpr std::int64_t maximumJournalBytes = std::int64_t{64} << 20;

// One of a transaction directory's two files (the journal, the list of
// changes) as the roll-back finds it.
struct TransactionFile {
    bool present = false;
    std::optional<Journal> journal{};
    // Its top-level "sha256": the list of changes' checksum of itself.
    std::optional<std::string> seal{};
    // When it is there but is not one this program wrote: why, as a clause.
    std::string damage{};
};

// Only "no such file" means the file is not there. One that cannot be read
// stops the roll-back: without it, what the steps did cannot be told, and the
// backups must stay. `what` names it in the reason ("its journal").
TransactionFile readTransactionFile(const fs::path& file, std::string_view what) {
    std::string bytes;
    try {
        bytes = RegularFile::read(file, RegularFile::FinalLink::refuse, maximumJournalBytes);
    } catch (const fs::filesystem_error& error) {
        const std::error_code code = error.code();
        if (FailedLook::isAbsence(code))
            return {};
        // A link at its name fails the open that does not follow it.
        if (code == std::errc::too_many_symbolic_link_levels || code == RegularFile::notRegularFile())
            return {true, std::nullopt, std::nullopt, "it is not a regular file"};
        throw Stop{std::string(what) + " could not be read (" + code.message() + ")", code};
    }
    if (static_cast<std::int64_t>(bytes.size()) > maximumJournalBytes)
        return {true, std::nullopt, std::nullopt, "it is larger than any this program writes"};
    TransactionFile read{true};
    read.journal = Journal::decode(bytes, &read.seal);
    if (!read.journal)
        read.damage = "it cannot be decoded";
    return read;
}

Stop damaged(std::string_view what, std::string_view why) {
    return Stop{std::string(what) + " is damaged (" + std::string(why) + ")", {}, Cause::damaged};
}

// Whether `written`, entry k of the journal, is the entry the commit writes
// for `intended`, entry k of the list of changes: the same change, and the
// step's own backup, or none where the step saved nothing.
bool agrees(const Journal::Entry& written, const Journal::Entry& intended, std::size_t k,
            const fs::path& staging) {
    if (written.path != intended.path || written.action != intended.action ||
        written.sha256 != intended.sha256)
        return false;
    if (written.backup)
        return *written.backup == "backup/" + std::to_string(k);
    return FileKind::entryKind(staging / "backup" / std::to_string(k)) == EntryKind::none;
}

// The journal of the changes in `record`: the journal's own entries where it
// agrees with the record; for the steps past it (its writes were not flushed,
// the moves were) or all of them when it does not agree, what the disk shows:
// the step's backup, if it was made; else, for a write whose staged file is
// gone, the file it put in place; else a step that did nothing. Steps that did
// nothing after the last one that did something are left out.
Journal completed(const Journal& record, const std::optional<Journal>& journal, const fs::path& staging) {
    std::size_t journaled = 0;
    if (journal && journal->entries.size() <= record.entries.size()) {
        journaled = journal->entries.size();
        for (std::size_t k = 0; k < journaled; ++k)
            if (!agrees(journal->entries[k], record.entries[k], k, staging))
                journaled = 0;
    }
    Journal result;
    std::size_t begun = journaled;
    for (std::size_t k = 0; k < record.entries.size(); ++k) {
        const std::string index = std::to_string(k);
        const Journal::Entry& intended = record.entries[k];
        if (k < journaled) {
            result.entries.push_back(journal->entries[k]);
        } else if (FileKind::entryKind(staging / "backup" / index) != EntryKind::none) {
            result.entries.push_back({intended.path, intended.action, "backup/" + index, intended.sha256});
            begun = k + 1;
        } else if (intended.action == FileChange::Action::write &&
                   FileKind::entryKind(staging / "new" / index) == EntryKind::none) {
            result.entries.push_back(
                {intended.path, FileChange::Action::write, std::nullopt, intended.sha256});
            begun = k + 1;
        } else {
            result.entries.push_back({intended.path, FileChange::Action::delete_, std::nullopt});
        }
    }
    result.entries.resize(begun);
    return result;
}

} // namespace

std::optional<Journal> toUndo(const fs::path& staging) {
    // A roll-back moves saved copies out of backup/ and placed files into new/.
    if (FileKind::entryKind(staging / "backup") == EntryKind::symlink)
        throw Stop{"its backup folder is a symbolic link"};
    if (FileKind::entryKind(staging / "new") == EntryKind::symlink)
        throw Stop{"its folder of new contents is a symbolic link"};

    const TransactionFile journal = readTransactionFile(staging / "journal.json", "its journal");
    const TransactionFile record =
        readTransactionFile(staging / FileTransaction::recordName, "its list of changes");
    if (!record.present) {
        if (!journal.present)
            return std::nullopt;
        if (!journal.journal)
            throw damaged("its journal", journal.damage);
        // This program writes the list first and removes it last.
        if (journal.journal->hasChecksums())
            throw Stop{"its list of changes is missing", {}, Cause::damaged};
        return journal.journal;
    }
    if (!record.journal)
        throw damaged("its list of changes", record.damage);
    if (record.seal && !record.journal->isSealedBy(*record.seal))
        throw damaged("its list of changes", "it does not match its checksum");
    // A list without any checksum is an older version's, and so is its journal.
    if (!record.seal &&
        (record.journal->hasChecksums() || (journal.journal && journal.journal->hasChecksums())))
        throw damaged("its list of changes", "its checksum is missing");
    return completed(*record.journal, journal.journal, staging);
}

} // namespace corvel::RollBackJournal
