// info: one component of the registry as a block of text, from its manifest
// and the versions its index entry lists. Changes nothing, reads no lock, and
// works without corvel.json.

#include <string>
#include <vector>

#include "base/Joined.h"
#include "base/UnicodeText.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"

namespace corvel::Commands {
namespace {

// Each platform in the manifest's order, followed by its minimum OS version when `minimumOS` has
// one; with platforms {"iOS", "macOS"} and only "iOS" mapped to "17", the result is "iOS 17, macOS
// " with a trailing space.
std::string platforms(const ComponentManifest& manifest) {
    std::vector<std::string> parts;
    for (const std::string& platform : manifest.platforms) {
        const auto minimum = manifest.minimumOS.find(platform);
        parts.push_back(platform + " " + (minimum == manifest.minimumOS.end() ? "" : minimum->second));
    }
    return joined(parts, ", ");
}

// "-" when there are no dependencies, otherwise "id version" pairs joined by commas.
std::string dependencies(const ComponentManifest& manifest) {
    if (manifest.dependencies.empty())
        return "-";
    std::vector<std::string> parts;
    for (const ManifestDependency& dependency : manifest.dependencies)
        parts.push_back(dependency.id + " " + dependency.version);
    return joined(parts, ", ");
}

// The frameworks and accessibility sections appear only when the manifest has entries for them,
// and only the first example is shown. The versions line lists what the index entry holds, not the
// manifest's own version shown on the title line.
std::string describe(const ComponentManifest& manifest, const std::vector<std::string>& versions) {
    std::string text = manifest.name + " (" + manifest.id + ") " + manifest.version + "\n";
    text += manifest.description + "\n\n";
    text += "  kind:        " + manifest.kind + "\n";
    text += "  category:    " + manifest.category.value_or("-") + "\n";
    text += "  licence:     " + manifest.license + "\n";
    text += "  platforms:   " + platforms(manifest) + "\n";
    text += "  versions:    " + joined(versions, ", ") + "\n";
    text += "  depends on:  " + dependencies(manifest) + "\n";
    if (!manifest.frameworks.empty())
        text += "  frameworks:  " + joined(manifest.frameworks, ", ") + "\n";
    text += "  symbols:     " + joined(manifest.symbols, ", ") + "\n";
    text += "  files:\n";
    for (const ManifestFile& file : manifest.files)
        text += "    " + file.path + "  (" + std::to_string(file.bytes) + " bytes)\n";
    if (!manifest.accessibility.empty()) {
        text += "  accessibility:\n";
        for (const std::string& note : manifest.accessibility)
            text += "    - " + note + "\n";
    }
    if (!manifest.examples.empty()) {
        const ManifestExample& example = manifest.examples.front();
        text += "\n" + example.title + ":\n\n" + example.code + "\n";
    }
    return text;
}

} // namespace

// The index is fetched once and handed to `manifest`, so the manifest and the versions list come
// from the same index.
CommandOutput info(const CommandContext& context) {
    const RegistryClient client = CommandSteps::toleratedClient(context);
    const RegistryIndex index = client.index();
    const std::string& id = context.arguments.positionals.at(0);
    const ComponentManifest manifest = client.manifest(id, context.arguments.option("version"), index);

    // Index order is kept; an id with no index entry leaves this empty, and the "versions:" line
    // is then blank.
    std::vector<std::string> versions;
    if (const RegistryIndexEntry* entry = index.item(id))
        for (const RegistryIndexVersion& row : entry->versions)
            versions.push_back(row.version);

    // The manifest's texts reach a terminal: nothing in them may steer it.
    return CommandOutput(UnicodeText::printable(describe(manifest, versions)),
                         JSONValue::object({{"manifest", JSONValue::from(manifest)},
                                            {"versions", JSONValue::strings(versions)}}),
                         ExitCode::success);
}

} // namespace corvel::Commands
