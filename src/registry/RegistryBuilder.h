#pragma once
// The publishing side of the registry formats: turns component and theme
// sources into the registry layout inside a local directory (component
// manifests and files, theme files, registry.json and, with a signing key,
// registry.json.sig), next to everything the directory already holds.
//
// A published version is immutable: a version already on disk with different
// content stops the build unless `allowOverwrite` is set, and identical inputs
// are reported as unchanged. Nothing is rolled back on failure; the index and
// its signature change only after every item and theme has been handled.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "registry/ComponentManifest.h"
#include "registry/RegistryBuildReport.h"
#include "registry/RegistryIndex.h"
#include "registry/RegistryItemSource.h"
#include "registry/RegistryThemeSource.h"

namespace corvel {

struct RegistryBuilder {
    /// The registry directory; every published path is relative to it.
    std::filesystem::path root;
    /// The index's name and homepage.
    std::string name;
    std::string homepage;
    /// The index's licence and every manifest's.
    std::string license;
    /// The version every item and theme is published at, and every dependency pinned to.
    std::string version;
    /// The date of each item's new changelog entry, stored as given.
    std::string date;
    /// Every manifest's platforms and minimum system versions, as given.
    std::vector<std::string> platforms;
    std::map<std::string, std::string> minimumOS;
    /// Replace a published version whose content differs instead of refusing it.
    bool allowOverwrite = false;

    /// Stores the arguments unchanged; the version is checked when a build starts.
    RegistryBuilder(std::filesystem::path root, std::string name, std::string homepage, std::string license,
                    std::string version, std::string date, std::vector<std::string> platforms,
                    std::map<std::string, std::string> minimumOS, bool allowOverwrite);

    /// Publishes one release. `signingKey` is the base64 of a raw Ed25519
    /// private key; without it the index is not signed, and an existing
    /// signature is kept only when the new index is byte for byte the stored one.
    /// Throws RegistryError, or std::filesystem::filesystem_error for a file that
    /// cannot be created, written or removed, and for any file already in the
    /// registry that is there but cannot be read (registry.json, a version's
    /// manifest.json and files, a theme, the signature, the previous manifest
    /// whose history is carried forward): only one that is not there counts as
    /// absent.
    RegistryBuildReport build(const std::vector<RegistryItemSource>& items,
                              const std::vector<RegistryThemeSource>& themes,
                              const std::optional<std::string>& signingKey) const;

  private:
    /// Publishes one item's version (or finds it unchanged) and returns its index entry.
    RegistryIndexEntry publishItem(const RegistryItemSource& item, const RegistryIndex* previous,
                                   RegistryBuildReport& report) const;
    /// Publishes one theme file and returns its index entry.
    RegistryIndexEntry publishTheme(const RegistryThemeSource& theme, const RegistryIndex* previous) const;
    /// Signs the index, or keeps or removes the existing signature.
    void writeSignature(const std::string& indexBytes, const std::optional<std::string>& storedIndex,
                        const std::optional<std::string>& signingKey) const;

    /// The entry of an item or theme: the previous entry's versions without the
    /// built one, plus `added`, in ascending precedence; `latest` the last.
    RegistryIndexEntry entry(const std::string& id, const std::string& name, const std::string& kind,
                             const std::optional<std::string>& category, const std::string& summary,
                             RegistryIndexVersion added, const RegistryIndexEntry* previous) const;
    /// The item's new changelog entry, then the history of the manifest the
    /// previous index names as the item's latest (without entries for the built
    /// version). A previous manifest that is not there, or that is no valid
    /// manifest, gives the new entry alone; one that cannot be read throws
    /// std::filesystem::filesystem_error.
    std::vector<ManifestChange> mergedChangelog(const RegistryItemSource& item,
                                                const RegistryIndex* previous) const;
    /// This build's entries, then the previous entries of other identifiers in
    /// their order, sorted by identifier.
    static std::vector<RegistryIndexEntry> entryList(std::vector<RegistryIndexEntry> made,
                                                     const std::vector<RegistryIndexEntry>* previous);
};

} // namespace corvel
