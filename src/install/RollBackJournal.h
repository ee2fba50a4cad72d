#pragma once
// The journal a roll-back works from, as it finds it in a transaction
// directory: the journal itself where it agrees with the list of changes, or
// else the list and the disk; and why a roll-back stops before its end.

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

/// The journal to undo for the transaction directory `staging`, found by
/// reading only; none when it holds neither its journal nor its list of
/// changes (a run that died while staging, or in its clean-up once done).
///
/// The list of changes is written whole, with its own checksum, before the
/// first step, and removed after the journal: a list that is there but cannot
/// be read back as written, or whose checksum does not match, is damage, and
/// so is a journal of this program's without a list, or one that cannot be
/// decoded. Each throws `Stop` (cause damaged): what to undo cannot be told,
/// and the backups must stay. Beside a good list, a journal that does not
/// agree with it entry by entry (path, action, checksum, its own backup or
/// none, and no saved copy where it names none) is set aside; the entries are
/// then those of the list, each as the disk shows the step got: saved the old
/// file, or moved its content into place, or did nothing. Lists and journals
/// without any checksum (from a version that wrote none) are read as they are.
/// A folder of the transaction that is a symbolic link throws `Stop` as well,
/// and a file that is there but cannot be read throws `Stop` with its error.
std::optional<FileTransaction::Journal> toUndo(const std::filesystem::path& staging);

} // namespace corvel::RollBackJournal
