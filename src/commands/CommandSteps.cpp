/*
 * Holds the steps and text helpers shared by the commands. lockAndRecover takes the project's lock
 * and then rolls back interrupted transactions. It turns the first leftover it could not finish
 * into an error. The tolerated loaders fall back to defaults when the configuration or lock cannot
 * be loaded, and the text helpers build report lines and fixed-width columns.
 */
#include "commands/CommandSteps.h"

#include <filesystem>
#include <optional>

#include "base/UnicodeText.h"
#include "cli/ProjectConfig.h"
#include "cli/RegistryText.h"
#include "install/FileTransaction.h"
#include "registry/RegistryError.h"

namespace corvel::CommandSteps {

CLIError recoveryIncomplete(const FileTransaction::Unfinished& unfinished) {
    using Cause = FileTransaction::Unfinished::Cause;
    // Only the leftover's folder name is shown, under the staging directory's name, so the path
    // stays relative to the project.
    const std::string directory =
        std::string(FileTransaction::stagingDirectoryName) + "/" + unfinished.directory.filename().string();
    const std::string quoted = RegistryText::quoted(directory);
    std::string message;
    // The message follows how far the roll-back got: the project not restored, restored but the
    // folder kept, or nothing undone and the folder kept.
    if (!unfinished.projectRestored)
        message = "The interrupted operation in " + quoted +
                  " could not be rolled back: " + unfinished.reason + ".";
    else if (unfinished.undidSteps)
        message = "The interrupted operation in " + quoted +
                  " was rolled back and the project restored, but its folder could not be removed (" +
                  unfinished.error.message() + ").";
    else
        message = "The folder of the interrupted operation in " + quoted + " could not be removed (" +
                  unfinished.error.message() + ").";
    std::string hint;
    // The hint follows the cause; disk space is considered only when the cause is neither a
    // changed file nor damage.
    if (unfinished.cause == Cause::fileChanged)
        hint = "Move " + RegistryText::quoted(unfinished.file) +
               " elsewhere to keep it, then run the command again.";
    else if (unfinished.cause == Cause::damaged)
        hint = "The files it replaced are kept in " + RegistryText::quoted(directory + "/backup") +
               ": put back by hand what you need, then remove " + quoted + ".";
    else if (unfinished.diskFull())
        hint = "Free space on the disk, then run the command again.";
    else
        hint = "Make the project writable, or move what stands in the way, then run the command again.";
    return CLIError("recovery_incomplete", message, hint, std::nullopt, ExitCode::failure);
}

Recovery lockAndRecover(const CommandContext& context) {
    // A second add, update or other mutating command on this project waits here.
    ProjectDirectoryLock held = ProjectDirectoryLock::acquire(context.project, context.cancellation);
    // Runs while the lock is held, so no other mutating command can start a transaction meanwhile.
    const FileTransaction::Recovered recovered = FileTransaction::recover(context.project);
    if (!recovered.unfinished.empty())
        throw recoveryIncomplete(recovered.unfinished.front());
    // The lock moves into the result and is held for as long as the caller keeps it.
    return Recovery{std::move(held), recovered.count};
}

RegistryClient toleratedClient(const CommandContext& context) {
    std::optional<ProjectConfig> config;
    try {
        // Only these two error types are swallowed; any other exception still propagates.
        config = context.project.loadConfig();
    } catch (const CLIError&) {
    } catch (const RegistryError&) {
    }
    if (!config)
        return context.client(ProjectConfig::defaultRegistry(), std::nullopt);
    return context.client(config->registry, config->publicKey);
}

ProjectLock toleratedLock(const CommandContext& context, const std::string& registry) {
    try {
        return context.project.loadLock(registry);
    } catch (const CLIError&) {
    } catch (const RegistryError&) {
    }
    return ProjectLock(registry, {}, {});
}

FileTransaction transaction(const CommandContext& context) {
    FileTransaction transaction(context.project);
    // Every mutating command gets its transaction here, with the same cancellation and injected
    // failure count from the context.
    transaction.failAfterChanges = context.failAfterChanges;
    transaction.cancellation = context.cancellation;
    return transaction;
}

std::string recoveryLine(int64_t count) {
    if (count < 1)
        return "";
    return "Recovered " + std::to_string(count) + " interrupted operation" + plural(count) +
           ": the project was restored to its previous state.\n";
}

std::string padOrCut(std::string_view text, std::size_t width) {
    const std::string valid = UnicodeText::repair(text);
    std::string out;
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < valid.size()) {
        const auto lead = static_cast<unsigned char>(valid[at]);
        // Length comes from the lead byte of the repaired text: below 0x80 one byte, below 0xE0
        // two, below 0xF0 three, else four.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Scalars above U+FFFF take two UTF-16 units (a surrogate pair).
        const std::size_t needed = length == 4 ? 2 : 1;
        // Stops at the first character that would overrun. With width 3 and "ab" followed by a
        // four-byte character, "ab" uses 2 units and the next needs 2, so it is left out and one
        // space pads to 3.
        if (units + needed > width)
            break;
        out.append(valid, at, length);
        units += needed;
        at += length;
    }
    // units never exceeds width, so this subtraction cannot wrap.
    out.append(width - units, ' ');
    return out;
}

CLIError usage(std::string message) {
    return CLIError::usage(std::move(message), "Run `corvel --help`.");
}

} // namespace corvel::CommandSteps
