#pragma once
// The steps and text conventions the commands share: taking the project and
// rolling back interrupted transactions, the configuration and the lock as the
// looking commands tolerate them, the transaction of a command, the line about
// rolled-back transactions, fixed-width columns, plural endings and the usage
// errors a command raises itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CLIError.h"
#include "cli/ProjectLock.h"
#include "client/CommandContext.h"
#include "install/FileTransaction.h"
#include "install/ProjectDirectoryLock.h"

namespace corvel::CommandSteps {

/// The last line of every dry-run report, after an empty line.
inline constexpr std::string_view dryRunLine = "\nDry run: nothing was changed.\n";

/// The kit's foundation component: the theme types and the localised strings
/// live in it, so doctor and export look for it in the lock.
inline constexpr std::string_view kitFoundation = "velin-foundation";

/// The first step of every command that changes the project.
struct Recovery {
    /// Keeps other mutating commands off the project until the command ends.
    ProjectDirectoryLock held;
    /// Interrupted transactions rolled back completely.
    std::int64_t recovered;
};

/// Waits for the project's lock, then rolls back what interrupted runs left in
/// the staging area. Throws "recovery_incomplete" (exit 1) when a leftover
/// could not be rolled back: nothing may be planned on a half-restored tree;
/// and "staging_unreadable" (exit 1) when the staging area cannot be looked at
/// or listed, before anything is changed.
Recovery lockAndRecover(const CommandContext& context);

/// The "recovery_incomplete" error (exit 1) of a leftover that a roll-back
/// stopped at, or would stop at: why, and what to do about it.
CLIError recoveryIncomplete(const FileTransaction::Unfinished& unfinished);

/// The registry client of a command that works without corvel.json: over the
/// configured registry and key, or, when corvel.json cannot be loaded for any
/// reason (missing, unreadable, malformed, invalid), over the default registry
/// with no key. "--registry" and "--public-key" win either way; the client's
/// own errors are thrown.
RegistryClient toleratedClient(const CommandContext& context);

/// The lock of a command that only shows what is installed: the project's
/// `loadLock` for `registry`, except that a lock that cannot be read, decoded
/// or validated is the empty lock instead of an error.
ProjectLock toleratedLock(const CommandContext& context, const std::string& registry);

/// The transaction of a command that changes the project: over the context's
/// project, with its cancellation and its injected failure count.
FileTransaction transaction(const CommandContext& context);

/// "Recovered <n> interrupted operation(s): ..." with its line feed; empty for 0.
std::string recoveryLine(int64_t count);

/// The text brought to `width` columns, a column being one UTF-16 code unit:
/// filled with spaces on the right, or cut. A cut never splits a character's
/// encoding: one that would not fit whole is left out and a space takes its place.
std::string padOrCut(std::string_view text, std::size_t width);

/// "s" unless the count is exactly 1.
inline const char* plural(int64_t count) {
    return count == 1 ? "" : "s";
}

/// A usage error raised by a command itself, with the hint to read the help.
CLIError usage(std::string message);

} // namespace corvel::CommandSteps
