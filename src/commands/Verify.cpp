// verify: every file the lock records, component files first and theme files
// after them, compared with its recorded checksum, without the network. Files
// are hashed on several threads; the report and the error, if any, are those
// of looking at them one by one in that order.

#include <string>
#include <vector>

#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/InstalledFiles.h"

namespace corvel::Commands {
namespace {

// Builds text such as "3 file" followed by whatever suffix CommandSteps::plural gives for that
// count.
std::string counted(std::size_t count, const char* noun) {
    const auto n = static_cast<int64_t>(count);
    return std::to_string(n) + " " + noun + CommandSteps::plural(n);
}

// The heading is used as given, with its own leading blank line. Each path follows on its own
// line, indented by two spaces.
std::string section(const char* heading, const std::vector<std::string>& paths) {
    std::string text = heading;
    for (const std::string& path : paths)
        text += "  " + path + "\n";
    return text;
}

} // namespace

CommandOutput verify(const CommandContext& context) {
    const Project& project = context.project;
    const ProjectConfig config = project.loadConfig();
    const ProjectLock lock = context.project.loadLock(config.registry);

    // Theme files are appended after the component files, so each index of found below matches the
    // same index of recorded.
    std::vector<InstalledFiles::Recorded> recorded = InstalledFiles::componentFiles(lock);
    for (const LockedTheme& theme : lock.themes)
        recorded.push_back({theme.path, theme.sha256, 0});
    const std::vector<InstalledFiles::Found> found = InstalledFiles::checkAll(project, recorded);

    std::size_t identical = 0;
    std::vector<std::string> modified;
    std::vector<std::string> missing;
    // Relies on checkAll returning one result per recorded file, in the same order.
    for (std::size_t i = 0; i < found.size(); ++i) {
        switch (found[i].state) {
        case InstalledFiles::Found::State::identical:
            ++identical;
            break;
        case InstalledFiles::Found::State::modified:
            modified.push_back(recorded[i].path);
            break;
        case InstalledFiles::Found::State::missing:
            missing.push_back(recorded[i].path);
            break;
        }
    }

    // The component and theme counts are lock entries, while the identical count covers files of
    // both kinds.
    std::string text = counted(lock.items.size(), "component") + ", " + counted(lock.themes.size(), "theme") +
                       ": " + counted(identical, "file") + " identical to the registry version.\n";
    if (!modified.empty())
        text += section("\nModified locally (expected when you customise a component):\n", modified);
    if (!missing.empty())
        text += section("\nMissing:\n", missing) + "Restore them with `corvel add <id>`.\n";

    const bool strict = context.arguments.flag("strict");
    // A missing file always fails the check. A modified file fails it only with --strict: two
    // modified and none missing, without --strict, still succeed.
    const ExitCode exitCode =
        !missing.empty() || (strict && !modified.empty()) ? ExitCode::integrity : ExitCode::success;
    JSONValue json = JSONValue::object({
        {"identical", JSONValue(static_cast<int64_t>(identical))},
        {"modified", JSONValue::strings(modified)},
        {"missing", JSONValue::strings(missing)},
        {"strict", strict},
    });
    return CommandOutput(std::move(text), std::move(json), exitCode);
}

} // namespace corvel::Commands
