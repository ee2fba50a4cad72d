// How a build carries the registry's history forward: index entries keep every
// version published earlier, untouched entries stay as they were, and a new
// manifest's changelog continues the one of the item's latest manifest.

#include <set>
#include <utility>

#include "base/UnicodeText.h"
#include "registry/PrecedenceOrder.h"
#include "registry/RegistryBuilder.h"
#include "registry/RegistryError.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"
#include "registry/SemanticVersion.h"
#include "registry/StoredFile.h"
#include "registry/TextOrder.h"

namespace corvel {
namespace {

/// The precedence of a version text; one that does not parse counts as 0.0.0.
SemanticVersion precedence(const std::string& text) {
    try {
        return SemanticVersion(text);
    } catch (const RegistryError&) {
        return SemanticVersion();
    }
}

} // namespace

RegistryIndexEntry RegistryBuilder::entry(const std::string& id, const std::string& name,
                                          const std::string& kind, const std::optional<std::string>& category,
                                          const std::string& summary, RegistryIndexVersion added,
                                          const RegistryIndexEntry* previous) const {
    std::vector<std::pair<SemanticVersion, RegistryIndexVersion>> rows;
    if (previous)
        for (const auto& row : previous->versions)
            if (!UnicodeText::canonicallyEqual(row.version, version))
                rows.emplace_back(precedence(row.version), row);
    rows.emplace_back(precedence(added.version), std::move(added));
    PrecedenceOrder::sort(rows, [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<RegistryIndexVersion> versions;
    versions.reserve(rows.size());
    for (auto& row : rows)
        versions.push_back(std::move(row.second));
    std::string latest = versions.back().version;
    return RegistryIndexEntry{id, name, kind, category, summary, std::move(latest), std::move(versions)};
}

std::vector<ManifestChange> RegistryBuilder::mergedChangelog(const RegistryItemSource& item,
                                                             const RegistryIndex* previous) const {
    std::vector<ManifestChange> changelog{ManifestChange{version, date, item.changes}};
    const RegistryIndexEntry* published = previous ? previous->item(item.id) : nullptr;
    if (!published || UnicodeText::canonicallyEqual(published->latest, version))
        return changelog;
    const RegistryIndexVersion* latest = published->version(published->latest);
    if (!latest)
        return changelog;
    // A previous manifest that is gone, or that is no valid manifest, leaves
    // the new entry alone; one that is there but cannot be read fails the
    // build, which would otherwise drop the item's history.
    try {
        // The previous index is not validated: its path must not lead out of the registry.
        RegistryPath::validate(latest->path);
        constexpr int64_t limit = RegistryJSON::maximumDocumentBytes;
        const std::optional<std::string> bytes = StoredFile::read(root / latest->path, limit);
        if (!bytes)
            return changelog;
        const auto manifest = RegistryJSON::decode<ComponentManifest>(*bytes, "The previous manifest", limit);
        for (const auto& change : manifest.changelog)
            if (!UnicodeText::canonicallyEqual(change.version, version))
                changelog.push_back(change);
    } catch (const RegistryError&) {
        changelog.resize(1);
    }
    return changelog;
}

std::vector<RegistryIndexEntry> RegistryBuilder::entryList(std::vector<RegistryIndexEntry> made,
                                                           const std::vector<RegistryIndexEntry>* previous) {
    std::set<std::string> ids;
    for (const auto& entry : made)
        ids.insert(UnicodeText::nfc(entry.id));
    if (previous)
        for (const auto& entry : *previous)
            if (ids.insert(UnicodeText::nfc(entry.id)).second)
                made.push_back(entry);
    TextOrder::stableSort(made,
                          [](const RegistryIndexEntry& entry) -> const std::string& { return entry.id; });
    return made;
}

} // namespace corvel
