#include "commands/CommandSteps.h"

#include <filesystem>
#include <optional>

#include "base/UnicodeText.h"
#include "cli/ProjectConfig.h"
#include "cli/RegistryText.h"
#include "install/FileTransaction.h"
#include "registry/RegistryError.h"

namespace corvel::CommandSteps {

Recovery lockAndRecover(const CommandContext& context) {
    // A second add, update or other mutating command on this project waits here.
    ProjectDirectoryLock held = ProjectDirectoryLock::acquire(context.project, context.cancellation);
    FileTransaction::Recovered recovered = FileTransaction::recover(context.project);
    if (!recovered.unfinished.empty()) {
        const FileTransaction::Unfinished& first = recovered.unfinished.front();
        const std::string directory =
            std::string(FileTransaction::stagingDirectoryName) + "/" + first.directory.filename().string();
        throw CLIError(
            "recovery_incomplete",
            "The interrupted operation in \"" + RegistryText::clip(directory, RegistryText::messageLimit) +
                "\" could not be rolled back: " + first.reason + ".",
            first.diskFull()
                ? "Free space on the disk, then run the command again."
                : "Make the project writable, or move what stands in the way, then run the command again.",
            std::nullopt, ExitCode::failure);
    }
    return Recovery{std::move(held), recovered.count};
}

RegistryClient toleratedClient(const CommandContext& context) {
    std::optional<ProjectConfig> config;
    try {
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
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Scalars above U+FFFF take two UTF-16 units (a surrogate pair).
        const std::size_t needed = length == 4 ? 2 : 1;
        if (units + needed > width)
            break;
        out.append(valid, at, length);
        units += needed;
        at += length;
    }
    out.append(width - units, ' ');
    return out;
}

CLIError usage(std::string message) {
    return CLIError::usage(std::move(message), "Run `corvel --help`.");
}

} // namespace corvel::CommandSteps
