// remove: takes installed components out of the project. Files still exactly
// as the registry delivered them are deleted, files the developer changed stay
// (and are no longer tracked), and the components leave the lock; the
// deletions and the new lock are one transaction. Works from the lock and the
// disk alone, never from the registry. The project's lock is held from the
// recovery of interrupted runs to the end of that transaction.
//
// A lock may list one id twice (nothing in its validation refuses that): the
// id then stands for all its entries. Its dependencies are the union of theirs,
// it counts as requested when any of them is, and removing it examines the
// files of all of them and takes all of them out of the lock.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/CLIError.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/InstalledFiles.h"
#include "commands/RemovalPlan.h"
#include "install/FileChange.h"
#include "install/FileTransaction.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"

namespace corvel::Commands {
namespace {

// The ids named on the command line, each once, in the order of first mention;
// every one of them must be a valid id and installed.
std::vector<std::string> named(const std::vector<std::string>& positionals, const ProjectLock& lock) {
    std::unordered_set<std::string_view> locked;
    for (const LockedItem& item : lock.items)
        locked.insert(item.id);
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> ids;
    for (const std::string& id : positionals) {
        RegistryPath::validateIdentifier(id);
        if (locked.count(id) == 0)
            throw CLIError("not_installed", "\"" + id + "\" is not installed.", std::nullopt, std::nullopt,
                           ExitCode::notFound);
        if (seen.insert(id).second)
            ids.push_back(id);
    }
    return ids;
}

struct FileDecisions {
    std::vector<FileChange> changes;
    std::vector<std::string> deleted;
    std::vector<std::string> kept;
    std::vector<std::string> missing;
};

// Looks at every locked file of the removed components, each path once, and
// takes the components out of `lock`.
FileDecisions decideFiles(const Project& project, const std::vector<std::string>& removal, ProjectLock& lock,
                          bool force) {
    FileDecisions decisions;
    const FileDescriptor root = project.openRoot();
    std::unordered_map<std::string_view, std::vector<const LockedItem*>> entries;
    for (const LockedItem& item : lock.items)
        entries[item.id].push_back(&item);
    std::unordered_set<std::string> examined;
    for (const std::string& id : removal) {
        for (const LockedItem* item : entries[id]) {
            for (const ManifestFile& file : item->files) {
                if (!examined.insert(file.path).second)
                    continue;
                const InstalledFiles::Found found =
                    InstalledFiles::check(project, root, {file.path, file.sha256, file.bytes});
                if (found.state == InstalledFiles::Found::State::missing) {
                    decisions.missing.push_back(file.path);
                } else if (force || found.state == InstalledFiles::Found::State::identical) {
                    decisions.changes.push_back(FileChange::delete_(file.path));
                    decisions.deleted.push_back(file.path);
                } else {
                    decisions.kept.push_back(file.path);
                }
            }
        }
    }
    const std::unordered_set<std::string_view> removed(removal.begin(), removal.end());
    std::erase_if(lock.items, [&](const LockedItem& item) { return removed.count(item.id) != 0; });
    return decisions;
}

std::string describe(const std::vector<std::string>& removal, const FileDecisions& decisions) {
    std::string text;
    for (const std::string& id : removal)
        text += "remove     " + id + "\n";
    for (const std::string& path : decisions.deleted)
        text += "    delete         " + path + "\n";
    if (!decisions.kept.empty()) {
        text += "\nKept because you modified them (they are yours now and no longer tracked):\n";
        for (const std::string& path : decisions.kept)
            text += "  " + path + "\n";
    }
    return text;
}

} // namespace

CommandOutput remove(const CommandContext& context) {
    const ParsedArguments& arguments = context.arguments;
    const Project& project = context.project;

    // Held to the end of the transaction.
    const CommandSteps::Recovery recovery = CommandSteps::lockAndRecover(context);
    const ProjectConfig config = project.loadConfig();
    ProjectLock lock = context.project.loadLock(config.registry);
    const bool force = arguments.flag("force");

    const std::vector<std::string> removal =
        RemovalPlan::removal(lock, named(arguments.positionals, lock), force, arguments.flag("prune"));

    FileDecisions decisions = decideFiles(project, removal, lock, force);
    const bool dryRun = arguments.flag("dry-run");
    std::string text = describe(removal, decisions);
    const JSONValue json = JSONValue::object({
        {"removed", JSONValue::strings(removal)},
        {"deleted", JSONValue::strings(decisions.deleted)},
        {"kept", JSONValue::strings(decisions.kept)},
        {"missing", JSONValue::strings(decisions.missing)},
        {"dryRun", dryRun},
    });
    if (dryRun)
        return CommandOutput(std::move(text) + std::string(CommandSteps::dryRunLine), json,
                             ExitCode::success);

    // The lock goes last, even when nothing is deleted: the components always leave it.
    decisions.changes.push_back(
        FileChange::write(std::string(ProjectLock::fileName), RegistryJSON::encode(lock)));
    // Empty folders left above the deleted files go with the transaction's clean-up.
    CommandSteps::transaction(context).apply(decisions.changes);
    return CommandOutput(std::move(text) + "\nDone.\n", json, ExitCode::success);
}

} // namespace corvel::Commands
