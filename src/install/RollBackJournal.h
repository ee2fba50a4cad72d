#pragma once
// The journal a roll-back works from, as it finds it in a transaction
// directory: the journal itself, or the list of changes and the disk where the
// journal lagged behind the steps; and why a roll-back stops before its end.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "install/FileTransaction.h"

namespace corvel::RollBackJournal {

/// Why a roll-back stops before its end: a clause, the system's error, and
/// what the command can tell the developer about it.
struct Stop {
    std::string reason;
    std::error_code error{};
    FileTransaction::Unfinished::Cause cause = FileTransaction::Unfinished::Cause::failed;
    /// The project path of a changed file.
    std::string file{};
};

/// The journal to undo for the transaction directory `staging`; none when it
/// holds neither its journal nor its list of changes (a run that died while
/// staging, or in its clean-up once done). Throws `Stop` when either file is
/// there but cannot be read, when the list of changes is there but is not one
/// this program wrote, or when the journal is not one and there is no list to
/// rebuild it from. Beside a good list, a journal that lags behind the steps
/// (or cannot be decoded) is rebuilt from the list and the disk, and written
/// whole before it is returned.
std::optional<FileTransaction::Journal> toUndo(const std::filesystem::path& staging);

/// Writes `journal` as the journal of `staging`, whole and durably. Throws `Stop`.
void write(const std::filesystem::path& staging, const FileTransaction::Journal& journal);

} // namespace corvel::RollBackJournal
