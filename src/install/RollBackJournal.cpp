#include "install/RollBackJournal.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/AtomicFile.h"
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
            return {true, std::nullopt, "it is not a regular file"};
        throw Stop{std::string(what) + " could not be read (" + code.message() + ")", code};
    }
    if (static_cast<std::int64_t>(bytes.size()) > maximumJournalBytes)
        return {true, std::nullopt, "it is larger than any this program writes"};
    std::optional<Journal> journal = Journal::decode(bytes);
    if (!journal)
        return {true, std::nullopt, "it cannot be decoded"};
    return {true, std::move(journal)};
}

Stop damaged(std::string_view what, const TransactionFile& file) {
    return Stop{std::string(what) + " is damaged (" + file.damage + ")", {}, Cause::damaged};
}

// The journal of the changes in `record`, for a directory whose journal may
// have lagged behind the steps (the journal was not flushed, the moves were):
// the journal's own entry where there is one; else the step's backup, if it
// was made; else, for a write whose staged file is gone, the file it put in
// place; else a step that did nothing. Steps that did nothing after the last
// one that did something are left out: they were never begun. Every write
// keeps the checksum the record gives it.
Journal completed(const Journal& record, const std::optional<Journal>& journal, const fs::path& staging) {
    Journal result;
    const std::size_t journaled = journal ? std::min(journal->entries.size(), record.entries.size()) : 0;
    std::size_t begun = journaled;
    for (std::size_t k = 0; k < record.entries.size(); ++k) {
        const std::string index = std::to_string(k);
        const Journal::Entry& intended = record.entries[k];
        if (k < journaled) {
            Journal::Entry entry = journal->entries[k];
            if (!entry.sha256 && entry.path == intended.path && entry.action == intended.action)
                entry.sha256 = intended.sha256;
            result.entries.push_back(std::move(entry));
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

void write(const fs::path& staging, const Journal& journal) {
    try {
        AtomicFile::write(staging / "journal.json", journal.encode());
    } catch (const fs::filesystem_error& error) {
        throw Stop{"its journal could not be written (" + error.code().message() + ")", error.code()};
    }
}

// A list of changes is written whole before the first step, so one that is
// there but not one this program wrote is damage, and so is such a journal
// with no list to rebuild it from. The rebuilt journal is written before any
// step is undone, so that a roll-back cut short is taken up from the same
// entries; with no step begun nothing is written: a full disk does not keep
// such a directory.
std::optional<Journal> toUndo(const fs::path& staging) {
    const TransactionFile journal = readTransactionFile(staging / "journal.json", "its journal");
    const TransactionFile record =
        readTransactionFile(staging / FileTransaction::recordName, "its list of changes");
    if (record.present && !record.journal)
        throw damaged("its list of changes", record);
    if (!record.present) {
        if (journal.present && !journal.journal)
            throw damaged("its journal", journal);
        return journal.journal;
    }
    Journal whole = completed(*record.journal, journal.journal, staging);
    if (!whole.entries.empty() && (!journal.journal || whole != *journal.journal))
        write(staging, whole);
    return whole;
}

} // namespace corvel::RollBackJournal
