// diff: for the named (or every) installed component, the files missing from
// the disk and, for each file changed locally, the unified diff from the
// registry copy of the installed version to the local content. It only reads;
// the registry is asked only once a changed file is found: the index once per
// run, a manifest once per component.

#include <optional>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/InstalledFiles.h"
#include "registry/LineDiff.h"

namespace corvel::Commands {
namespace {

// The run's registry documents, each fetched when it is first needed.
class RegistryCopies {
  public:
    RegistryCopies(const RegistryClient& client, const ProjectConfig& config)
        : client_(client), config_(config) {}

    /// A new component: its manifest, if fetched, is not kept for the next.
    void startComponent() { manifest_.reset(); }

    /// The registry's bytes of the locked file `path` of `item`, or none when
    /// the manifest of the installed version does not list it.
    std::optional<std::string> file(const LockedItem& item, const std::string& path) {
        if (!index_)
            index_ = client_.index();
        if (!manifest_)
            manifest_ = client_.manifest(item.id, item.version, *index_);
        for (const ManifestFile& file : manifest_->files)
            if (config_.sourcesPath + "/" + file.path == path)
                return client_.file(file, *manifest_);
        return std::nullopt;
    }

  private:
    const RegistryClient& client_;
    const ProjectConfig& config_;
    std::optional<RegistryIndex> index_;
    std::optional<ComponentManifest> manifest_;
};

JSONValue change(const std::string& id, const std::string& path, const char* state, std::string diff) {
    return JSONValue::object({{"id", JSONValue(id)},
                              {"path", JSONValue(path)},
                              {"state", JSONValue(state)},
                              {"diff", std::move(diff)}});
}

std::vector<std::string> targets(const ParsedArguments& arguments, const ProjectLock& lock) {
    if (!arguments.positionals.empty())
        return arguments.positionals;
    std::vector<std::string> ids;
    for (const LockedItem& item : lock.items)
        ids.push_back(item.id);
    return ids;
}

} // namespace

CommandOutput diff(const CommandContext& context) {
    const Project& project = context.project;
    const ProjectConfig config = project.loadConfig();
    const RegistryClient client = context.client(config.registry, config.publicKey);
    const ProjectLock lock = context.project.loadLock(client.identity());

    RegistryCopies registry(client, config);
    std::string text;
    JSONValue::Array changes;
    const FileDescriptor root = project.openRoot();
    for (const std::string& id : targets(context.arguments, lock)) {
        const LockedItem* item = lock.item(id);
        if (item == nullptr)
            throw CLIError("not_installed",
                           "\"" + RegistryText::clip(id, RegistryText::messageLimit) + "\" is not installed.",
                           std::nullopt, std::nullopt, ExitCode::notFound);
        registry.startComponent();
        for (const ManifestFile& file : item->files) {
            const InstalledFiles::Found found = InstalledFiles::check(
                project, root, {file.path, file.sha256, file.bytes}, InstalledFiles::Keep::openFile);
            if (found.state == InstalledFiles::Found::State::identical)
                continue;
            if (found.state == InstalledFiles::Found::State::missing) {
                text += "missing  " + file.path + "\n";
                changes.push_back(change(id, file.path, "missing", ""));
                continue;
            }
            std::string shown;
            if (const std::optional<std::string> copy = registry.file(*item, file.path)) {
                // Only a file that differs is read whole, and only to show how.
                const std::string local = InstalledFiles::readKept(found);
                shown = LineDiff::unified(*copy, local, "registry/" + file.path + " (" + item->version + ")",
                                          "local/" + file.path, 3);
            }
            text += shown.empty() ? "modified " + file.path + "\n" : shown;
            changes.push_back(change(id, file.path, "modified", std::move(shown)));
        }
    }
    if (text.empty())
        text = "No local change.\n";
    return CommandOutput(std::move(text), JSONValue::object({{"changes", JSONValue(std::move(changes))}}),
                         ExitCode::success);
}

} // namespace corvel::Commands
