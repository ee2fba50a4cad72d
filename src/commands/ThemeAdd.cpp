// theme add: installs theme files from the registry into the themes folder,
// byte for byte, and records each in the lock with the registry's checksum.
// A theme file the developer changed is never replaced silently: the command
// refuses with the conflict error unless --overwrite is given, and then keeps
// the developer's content beside the file as <file>.orig. The theme files and
// the lock are written in one transaction; the project's lock is held from the
// recovery of interrupted runs to the end of that transaction.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "install/FileChange.h"
#include "install/FilePlan.h"
#include "install/FileTransaction.h"
#include "install/InstallPlan.h"
#include "install/InstallPlanner.h"
#include "registry/LineDiff.h"
#include "registry/RegistryJSON.h"

namespace corvel::Commands {
namespace {

constexpr int diffContext = 3;

// The conflict error of add and update names --write-incoming, which this
// command does not take; everything else about the error stays the same.
const char* const kConflictHint = "Merge by hand, or re-run with --overwrite to replace them (the current "
                                  "content is saved as <file>.orig).";

struct ThemeRun {
    std::string text;
    std::vector<FileChange> changes;
    std::vector<InstallPlan::Conflict> conflicts;
    JSONValue::Array themes;
};

// What to do with the theme file at `path`, given what is there now. Adds the
// writes it needs to `run`, or the conflict with its diff.
FilePlan::Action decide(const Project& project, const std::string& path,
                        const RegistryClient::ThemeFetch& fetched, const ProjectLock& lock,
                        const std::string& id, bool overwrite, ThemeRun& run) {
    const std::optional<std::string> disk = project.read(path);
    std::optional<std::string_view> lockedSha256;
    if (const LockedTheme* locked = lock.theme(id))
        lockedSha256 = locked->sha256;
    const FilePlan::Action action =
        FilePlan::decide(disk, fetched.version.sha256, lockedSha256, {.overwrite = overwrite});
    switch (action) {
    case FilePlan::Action::create:
    case FilePlan::Action::replace:
        run.changes.push_back(FileChange::write(path, fetched.data, fetched.version.sha256));
        break;
    case FilePlan::Action::overwrite:
        project.refuseDirectory(path + ".orig");
        run.changes.push_back(FileChange::write(path + ".orig", *disk));
        run.changes.push_back(FileChange::write(path, fetched.data, fetched.version.sha256));
        break;
    case FilePlan::Action::conflict:
        run.conflicts.push_back(
            {path,
             LineDiff::unified(*disk, fetched.data, "local/" + path,
                               "registry/" + path + " (" + fetched.version.version + ")", diffContext)});
        break;
    case FilePlan::Action::unchanged:
    case FilePlan::Action::incoming: // not asked for by this command
    case FilePlan::Action::delete_:
    case FilePlan::Action::keepModified:
        break;
    }
    return action;
}

JSONValue result(ThemeRun& run, bool applied) {
    return JSONValue::object({{"themes", JSONValue(std::move(run.themes))}, {"applied", applied}});
}

} // namespace

CommandOutput themeAdd(const CommandContext& context) {
    const ParsedArguments& arguments = context.arguments;
    const Project& project = context.project;

    // Held to the end of the transaction; what was rolled back is not reported.
    const CommandSteps::Recovery recovery = CommandSteps::lockAndRecover(context);
    const ProjectConfig config = project.loadConfig();
    const RegistryClient client = context.client(config.registry, config.publicKey);
    ProjectLock lock = context.project.loadLock(client.identity());
    const RegistryIndex index = client.index();

    const std::optional<std::string> version = arguments.option("version");
    if (version && arguments.positionals.size() != 1)
        throw CommandSteps::usage("--version applies to exactly one theme.");
    const bool overwrite = arguments.flag("overwrite");

    // An id named twice is fetched and decided twice against the same disk.
    ThemeRun run;
    for (const std::string& id : arguments.positionals) {
        const RegistryClient::ThemeFetch fetched = client.theme(id, version, index);
        const std::string path = config.themesPath + "/" + id + ".json";
        const FilePlan::Action action = decide(project, path, fetched, lock, id, overwrite, run);
        // The lock records the registry's file whatever happened on disk.
        lock.set(LockedTheme{id, fetched.version.version, path, fetched.version.sha256});
        // The name comes from the registry: control characters are dropped so
        // that it cannot drive the terminal; its length is the validator's.
        run.text += CommandSteps::padOrCut(rawValue(action), 10) + " " + path + "  (" +
                    UnicodeText::clip(fetched.theme.name, fetched.theme.name.size()) + " " +
                    fetched.version.version + ")\n";
        run.themes.push_back(JSONValue::object({{"id", id},
                                                {"path", path},
                                                {"action", rawValue(action)},
                                                {"version", fetched.version.version}}));
    }

    if (arguments.flag("dry-run")) {
        const ExitCode exitCode = run.conflicts.empty() ? ExitCode::success : ExitCode::conflict;
        std::string text = std::move(run.text) + std::string(CommandSteps::dryRunLine);
        return CommandOutput(std::move(text), result(run, false), exitCode);
    }
    if (!run.conflicts.empty()) {
        CLIError error = InstallPlanner::conflictError(run.conflicts);
        error.hint = kConflictHint;
        throw error;
    }

    // The lock goes last, and always: even a run that changes no theme file rewrites it.
    run.changes.push_back(FileChange::write(std::string(ProjectLock::fileName), RegistryJSON::encode(lock)));
    CommandSteps::transaction(context).apply(run.changes);

    std::string text =
        std::move(run.text) +
        "\nDone. Load a theme with VelinThemeCodec.decode(_:) or generate Swift with `corvel export "
        "--format swift`.\n";
    return CommandOutput(std::move(text), result(run, true), ExitCode::success);
}

} // namespace corvel::Commands
