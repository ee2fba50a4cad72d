// init: chooses where the kit's sources and themes go and writes corvel.json.
// Every test comes before the one atomic write, so a refused init leaves the
// project as it was.

#include <filesystem>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/Joined.h"
#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "cli/ProjectConfig.h"
#include "cli/ProjectDetection.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "registry/FileKind.h"

namespace corvel::Commands {
namespace {

std::string report(const ProjectConfig& config, const ProjectDetection& detection) {
    std::string text = "Wrote corvel.json\n";
    text += "  project: " + ProjectDetection::rawValue(detection.kind) + "\n";
    text += "  sources: " + config.sourcesPath + "\n";
    text += "  themes:  " + config.themesPath + "\n";
    text += "  registry: " + config.registry + "\n";
    if (!detection.notes.empty()) {
        text += "\nIntegration:\n";
        for (const auto& note : detection.notes)
            text += "  - " + note + "\n";
    }
    text += "\nNext: corvel add velin-button\n";
    return text;
}

// corvel.json is in place, but the project folder could not be flushed: the
// file may not survive a power cut, and a second init would find it there.
CLIError notFlushed(bool replaced, const std::error_code& error) {
    const std::string written =
        replaced ? "corvel.json was written and replaced the old one, but" : "corvel.json was written but";
    return CLIError("config_not_flushed",
                    written + " could not be flushed to disk (" + error.message() + ").",
                    "It may not survive a power cut: once the disk is sound, run `corvel init --force` to "
                    "write it again.",
                    std::nullopt, ExitCode::failure);
}

} // namespace

CommandOutput initialize(const CommandContext& context) {
    const ParsedArguments& arguments = context.arguments;
    const Project& project = context.project;

    // Anything there counts, a dangling symbolic link included; a look that
    // fails stops init rather than let it write over what it could not see.
    const bool replacing = FileKind::entryKind(project.configURL()) != FileKind::EntryKind::none;
    if (replacing && !arguments.flag("force"))
        throw CLIError("already_initialized", "corvel.json already exists.", "Use --force to replace it.",
                       std::nullopt, ExitCode::conflict);

    const ProjectDetection detection = ProjectDetection::detect(project.root());

    std::optional<std::string> sourcesPath = arguments.option("path");
    if (!sourcesPath)
        sourcesPath = detection.suggestedSourcesPath;
    if (!sourcesPath)
        throw CLIError("ambiguous_project", "The place for VelinKit sources cannot be chosen automatically.",
                       joined(detection.notes, " "), std::nullopt, ExitCode::usage);

    const ProjectConfig config(arguments.option("registry").value_or(ProjectConfig::defaultRegistry()),
                               *sourcesPath,
                               arguments.option("themes-path").value_or(*sourcesPath + "/CustomThemes"),
                               arguments.option("public-key"));
    config.validate();
    project.url(config.sourcesPath);
    project.url(config.themesPath);

    // Only a local directory (or a refused http:// address) is worth a look;
    // an https:// registry is not contacted.
    if (UnicodeText::lowercased(config.registry).rfind("https://", 0) != 0)
        (void)context.client(config.registry, std::nullopt);

    try {
        project.save(config.toJSON(), project.configURL());
    } catch (const AtomicFile::NotFlushed& error) {
        throw notFlushed(replacing, error.code());
    }

    return CommandOutput(report(config, detection),
                         JSONValue::object({{"config", config.toJSON()}, {"project", detection.toJSON()}}),
                         ExitCode::success);
}

} // namespace corvel::Commands
