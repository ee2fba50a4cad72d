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

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Joined.h"
#include "cli/CLIError.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/InstalledFiles.h"
#include "install/FileChange.h"
#include "install/FileTransaction.h"
#include "registry/DependencyGraph.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"

namespace corvel::Commands {
namespace {

using DependencyMap = std::unordered_map<std::string, std::vector<std::string>>;

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The ids named on the command line, each once, in the order of first mention;
// every one of them must be a valid id and installed.
std::vector<std::string> named(const std::vector<std::string>& positionals, const ProjectLock& lock) {
    std::vector<std::string> ids;
    for (const std::string& id : positionals) {
        RegistryPath::validateIdentifier(id);
        if (lock.item(id) == nullptr)
            throw CLIError("not_installed", "\"" + id + "\" is not installed.", std::nullopt, std::nullopt,
                           ExitCode::notFound);
        if (!contains(ids, id))
            ids.push_back(id);
    }
    return ids;
}

// Every locked id with what it needs; an id listed twice needs what any of its entries needs.
DependencyMap dependencyMap(const ProjectLock& lock) {
    DependencyMap map;
    for (const LockedItem& item : lock.items) {
        std::vector<std::string>& needs = map[item.id];
        for (const std::string& dependency : item.dependencies)
            if (!contains(needs, dependency))
                needs.push_back(dependency);
    }
    return map;
}

// The first component of the removal list that a component staying behind
// still needs, directly or through others, refuses the whole command.
void refuseDependents(const std::vector<std::string>& removal, const DependencyMap& map) {
    for (const std::string& id : removal) {
        std::vector<std::string> staying;
        for (const std::string& dependent : DependencyGraph::dependents(id, map))
            if (!contains(removal, dependent))
                staying.push_back(dependent);
        if (!staying.empty())
            throw CLIError("has_dependents",
                           "\"" + id + "\" is needed by: " + joined(staying, ", ") + ". Nothing was changed.",
                           "Remove those first, or use --force.", std::nullopt, ExitCode::conflict);
    }
}

// Adds, pass after pass in lock order, every component installed only as a
// dependency whose dependents are all being removed, until a pass adds none.
void prune(std::vector<std::string>& removal, const ProjectLock& lock, const DependencyMap& map) {
    std::unordered_set<std::string> requested;
    for (const LockedItem& item : lock.items)
        if (item.requested)
            requested.insert(item.id);
    for (bool added = true; added;) {
        added = false;
        for (const LockedItem& item : lock.items) {
            if (requested.count(item.id) != 0 || contains(removal, item.id))
                continue;
            const std::vector<std::string> dependents = DependencyGraph::dependents(item.id, map);
            if (std::all_of(dependents.begin(), dependents.end(),
                            [&](const std::string& dependent) { return contains(removal, dependent); })) {
                removal.push_back(item.id);
                added = true;
            }
        }
    }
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
    std::unordered_set<std::string> examined;
    for (const std::string& id : removal) {
        for (const LockedItem& item : lock.items) {
            if (item.id != id)
                continue;
            for (const ManifestFile& file : item.files) {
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
        std::erase_if(lock.items, [&](const LockedItem& item) { return item.id == id; });
    }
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
    ProjectLock lock = CommandSteps::readLock(context, config.registry, UnreadableLock::refuse);
    const bool force = arguments.flag("force");

    std::vector<std::string> removal = named(arguments.positionals, lock);
    const DependencyMap map = dependencyMap(lock);
    if (!force)
        refuseDependents(removal, map);
    if (arguments.flag("prune"))
        prune(removal, lock, map);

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
