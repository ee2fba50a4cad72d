// export: turns the installed themes into files an application uses directly,
// Swift source declaring each theme as a constant or the theme as canonical
// JSON. Works from the project alone (the configuration, the lock and the
// installed theme files), never from the registry. All output files are
// written in one transaction; the project's lock is held from reading
// corvel.lock.json to the end of that transaction. Interrupted transactions
// are rolled back first, silently, as every command that changes the project
// does (a leftover kept past this export would later be undone over it). The
// lock file is never written.

#include <optional>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "install/FileChange.h"
#include "install/FileTransaction.h"
#include "kit/VelinThemeCodec.h"
#include "kit/VelinThemeSwiftExporter.h"
#include "registry/RegistryPath.h"

namespace corvel::Commands {
namespace {

// Without the kit's foundation component in the project, the generated source
// reaches the theme types through the kit's umbrella module.
const char* const kUmbrellaModule = "CorvelKit";

struct Output {
    std::string path;
    std::string bytes;
};

// The locked themes to export, in lock order.
std::vector<LockedTheme> selection(const ProjectLock& lock, const std::optional<std::string>& theme) {
    if (!theme) {
        if (lock.themes.empty())
            throw CLIError("nothing_to_export", "No theme is installed.",
                           "Use `corvel theme add <id>` first.", std::nullopt, ExitCode::notFound);
        return lock.themes;
    }
    std::vector<LockedTheme> chosen;
    for (const LockedTheme& locked : lock.themes)
        if (locked.id == *theme)
            chosen.push_back(locked);
    if (chosen.empty()) {
        const std::string shown = RegistryText::clip(*theme, RegistryText::messageLimit);
        throw CLIError("not_installed", "Theme \"" + shown + "\" is not installed.",
                       "Use `corvel theme add " + shown + "`.", std::nullopt, ExitCode::notFound);
    }
    return chosen;
}

// The installed theme file of `locked`, decoded.
VelinTheme installedTheme(const Project& project, const LockedTheme& locked) {
    const std::optional<std::string> bytes = project.read(locked.path);
    if (!bytes)
        throw CLIError("missing_file", locked.path + " is missing.",
                       "Restore it with `corvel theme add " + locked.id + "`.", std::nullopt,
                       ExitCode::integrity);
    try {
        return VelinThemeCodec::decode(*bytes);
    } catch (const VelinThemeError& error) {
        throw CLIError("invalid_theme", locked.path + ": " + error.description(), std::nullopt, std::nullopt,
                       ExitCode::invalidData);
    }
}

// The output file of one theme; its name comes from the identifier inside the theme file.
Output output(const VelinTheme& theme, const std::string& format, const std::string& directory,
              const std::optional<std::string>& moduleImport) {
    if (format == "json") {
        try {
            return {directory + "/" + theme.id.rawValue + ".export.json", VelinThemeCodec::encode(theme)};
        } catch (const VelinThemeError& error) {
            throw CLIError("invalid_theme", error.description(), std::nullopt, std::nullopt,
                           ExitCode::invalidData);
        }
    }
    std::string name = VelinThemeSwiftExporter::propertyName(theme.id);
    std::erase(name, '`');
    // A theme's identifier is ASCII once the codec accepted it, and so is its property name.
    if (!name.empty() && name.front() >= 'a' && name.front() <= 'z')
        name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return {directory + "/VelinTheme+" + name + ".swift",
            VelinThemeSwiftExporter::source(theme, moduleImport)};
}

// Refuses to replace a file at the output path that holds other bytes, unless asked to.
void refuseToReplace(const Project& project, const Output& output, bool overwrite) {
    const std::optional<std::string> existing = project.read(output.path);
    if (existing && *existing != output.bytes && !overwrite)
        throw CLIError("local_modifications",
                       output.path + " already exists with different content. Nothing was changed.",
                       "Use --overwrite to replace it.", std::nullopt, ExitCode::conflict);
}

} // namespace

CommandOutput export_(const CommandContext& context) {
    const ParsedArguments& arguments = context.arguments;
    const Project& project = context.project;

    const ProjectConfig config = project.loadConfig();
    // Held to the end of the transaction, so that no other command changes the themes meanwhile.
    const CommandSteps::Recovery recovery = CommandSteps::lockAndRecover(context);
    const ProjectLock lock = context.project.loadLock(config.registry);

    const std::optional<std::string> format = arguments.option("format");
    if (format != "swift" && format != "json")
        throw CommandSteps::usage("--format must be swift or json.");
    const std::vector<LockedTheme> chosen = selection(lock, arguments.option("theme"));
    const std::string directory = arguments.option("output").value_or(config.themesPath);
    RegistryPath::validate(directory);
    std::optional<std::string> moduleImport;
    if (lock.item(CommandSteps::kitFoundation) == nullptr)
        moduleImport = kUmbrellaModule;

    const bool overwrite = arguments.flag("overwrite");
    std::vector<FileChange> changes;
    std::vector<std::string> written;
    for (const LockedTheme& locked : chosen) {
        Output file = output(installedTheme(project, locked), *format, directory, moduleImport);
        refuseToReplace(project, file, overwrite);
        written.push_back(file.path);
        // Written again even when the bytes are already there.
        changes.push_back(FileChange::write(std::move(file.path), std::move(file.bytes)));
    }

    CommandSteps::transaction(context).apply(changes);

    std::string text;
    for (const std::string& path : written)
        text += "wrote " + path + "\n";
    return CommandOutput(std::move(text),
                         JSONValue::object({{"format", *format}, {"written", JSONValue::strings(written)}}),
                         ExitCode::success);
}

} // namespace corvel::Commands
