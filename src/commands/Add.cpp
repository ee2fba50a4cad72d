// add and update: choose the roots, let the planner decide every component and
// file, show the plan, and unless it is a dry run or there is nothing to do,
// write the files and the lock in one transaction. The project's lock is held
// from the recovery of interrupted runs to the end of that transaction.

#include <optional>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "install/FileTransaction.h"
#include "install/InstallPlanner.h"

namespace corvel::Commands {
namespace {

// Added only when not a dry run and the plan changes something.
const char* const kUnauthenticatedNote =
    "Note: files were checked against the registry's checksums. No public key is configured, so the registry "
    "index itself is not authenticated.\n";

std::string versionText(const ItemPlan& item) {
    // A new component shows a single version; "1.0 → 1.2" appears only when the from-version
    // differs.
    if (!item.fromVersion || *item.fromVersion == item.toVersion)
        return item.toVersion;
    return *item.fromVersion + " \u2192 " + item.toVersion;
}

// One line per component, then one per file that does not stay as it is.
std::string describe(const InstallPlan& plan) {
    std::string text;
    for (const ItemPlan& item : plan.items) {
        // Action names are padded to 10 columns so that the ids line up; components pulled in by
        // others are marked as dependencies.
        text += CommandSteps::padOrCut(rawValue(item.action), 10) + " " + item.id + " " + versionText(item) +
                (item.requested ? "" : "  (dependency)") + "\n";
        for (const FilePlan& file : item.files) {
            // A component whose files all stay as they are shows only its own line.
            if (file.action == FilePlan::Action::unchanged)
                continue;
            text += "    " + CommandSteps::padOrCut(rawValue(file.action), 14) + " " + file.path + "\n";
        }
    }
    return text;
}

// The roots the planner starts from; each id given to update must be installed.
std::vector<std::string> roots(const ParsedArguments& arguments, bool update, const ProjectLock& lock) {
    // add passes the named ids through unchecked; the planner decides on them.
    if (!update)
        return arguments.positionals;
    if (arguments.positionals.empty()) {
        // update with no ids starts only from components the lock marks as requested.
        std::vector<std::string> requested;
        for (const LockedItem& item : lock.items)
            if (item.requested)
                requested.push_back(item.id);
        return requested;
    }
    for (const std::string& id : arguments.positionals) {
        if (lock.item(id) != nullptr)
            continue;
        const std::string shown = RegistryText::clip(id, RegistryText::messageLimit);
        // Thrown at the first id missing from the lock, before any planning; the id is clipped so
        // a long argument cannot flood the message.
        throw CLIError("not_installed", "\"" + shown + "\" is not installed.",
                       "Use `corvel add " + shown + "`.", std::nullopt, ExitCode::notFound);
    }
    return arguments.positionals;
}

JSONValue itemsJSON(const InstallPlan& plan) {
    JSONValue::Array items;
    for (const ItemPlan& item : plan.items)
        items.push_back(item.toJSON());
    return JSONValue(std::move(items));
}

// Lists the ".incoming" copies of files the plan marks as incoming, or nothing when there are
// none.
std::string incomingSection(const InstallPlan& plan) {
    std::vector<std::string> paths;
    for (const ItemPlan& item : plan.items)
        for (const FilePlan& file : item.files)
            if (file.action == FilePlan::Action::incoming)
                paths.push_back(file.path);
    if (paths.empty())
        return "";
    const auto count = static_cast<int64_t>(paths.size());
    std::string text = "\nKept your version of " + std::to_string(count) + " file" +
                       CommandSteps::plural(count) + ". Merge by hand, then delete the .incoming copies:\n";
    for (const std::string& path : paths)
        text += "  " + path + ".incoming\n";
    return text;
}

} // namespace

CommandOutput add(const CommandContext& context, bool update) {
    const ParsedArguments& arguments = context.arguments;
    const Project& project = context.project;

    // Comes first because the lock held in `recovery` lives until this function returns, covering
    // the planning and the transaction, on a tree already rolled back from interrupted runs.
    const CommandSteps::Recovery recovery = CommandSteps::lockAndRecover(context);
    const ProjectConfig config = project.loadConfig();
    const RegistryClient client = context.client(config.registry, config.publicKey);
    const ProjectLock current = context.project.loadLock(client.identity());

    const std::vector<std::string> chosen = roots(arguments, update, current);
    // Only update with no ids and nothing requested in the lock gets here; it returns before the
    // planner is built.
    if (chosen.empty())
        return CommandOutput("Nothing is installed.\n",
                             JSONValue::object({{"applied", false}, {"items", JSONValue::Array{}}}),
                             ExitCode::success);

    const std::optional<std::string> version = arguments.option("version");
    const bool overwrite = arguments.flag("overwrite");
    const bool writeIncoming = arguments.flag("write-incoming");
    // Checked after the roots, so "update --version" with no ids is checked against the number of
    // requested components.
    if (version && chosen.size() != 1)
        throw CommandSteps::usage("--version applies to exactly one component.");
    if (overwrite && writeIncoming)
        throw CommandSteps::usage("--overwrite and --write-incoming are mutually exclusive.");

    const InstallPlanner planner(project, config, client);
    const InstallPlan plan = planner.plan(
        chosen, version, current,
        {.overwrite = overwrite, .writeIncoming = writeIncoming, .preferInstalledVersion = !update});

    const bool dryRun = arguments.flag("dry-run");
    std::string text = CommandSteps::recoveryLine(recovery.recovered) + describe(plan);
    if (!client.isAuthenticated() && !dryRun && !plan.isNoOp())
        text += kUnauthenticatedNote;
    JSONValue::Object json = {
        {"items", itemsJSON(plan)},
        {"dryRun", dryRun},
        {"authenticated", client.isAuthenticated()},
        {"applied", false},
    };

    // A dry run never writes. Its conflicts are listed and give the conflict exit code instead of
    // an error.
    if (dryRun) {
        std::vector<std::string> conflicts;
        for (const auto& conflict : plan.conflicts)
            conflicts.push_back(conflict.path);
        if (!conflicts.empty()) {
            text += "\nConflicts would stop this operation:\n";
            for (const std::string& path : conflicts)
                text += "  " + path + "\n";
        }
        text += CommandSteps::dryRunLine;
        json["conflicts"] = JSONValue::strings(conflicts);
        return CommandOutput(std::move(text), JSONValue(std::move(json)),
                             conflicts.empty() ? ExitCode::success : ExitCode::conflict);
    }

    // Both tests are needed: a plan with no file changes can still change the lock, and then it
    // must be written.
    if (plan.isNoOp() && plan.lock == current) {
        text += "\nEverything is up to date.\n";
        return CommandOutput(std::move(text), JSONValue(std::move(json)), ExitCode::success);
    }

    // The files and the lock are written together in one transaction.
    planner.apply(plan, CommandSteps::transaction(context));

    // Set only after apply returns, so "applied" true means the transaction finished.
    json["applied"] = true;
    text += incomingSection(plan) + "\nDone. corvel.lock.json updated.\n";
    return CommandOutput(std::move(text), JSONValue(std::move(json)), ExitCode::success);
}

} // namespace corvel::Commands
