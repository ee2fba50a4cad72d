#pragma once
// A registry published into a directory for tests: component manifests and
// files written in their canonical form and an index that lists them with
// their checksums, signed when a private key is given.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "registry/ComponentManifest.h"
#include "registry/RegistryIndex.h"

namespace corvel::test {

class TestRegistry {
  public:
    explicit TestRegistry(std::filesystem::path root);

    /// A valid manifest of the component with these files (path to content).
    static ComponentManifest manifestOf(const std::string& id, const std::string& version,
                                        const std::map<std::string, std::string>& files);

    /// Writes the files and the manifest under components/<id>/<version>/ and
    /// lists the version in the index (written by `publish`). The index names
    /// the version `indexedVersion` when given, the manifest's own otherwise.
    void add(const ComponentManifest& manifest, const std::map<std::string, std::string>& files,
             const std::optional<std::string>& indexedVersion = std::nullopt);

    /// Writes registry.json, and registry.json.sig when a key is given.
    /// Returns the index bytes.
    std::string publish(const std::optional<std::string>& privateKey = std::nullopt);

    const std::filesystem::path& root() const { return root_; }
    const RegistryIndex& index() const { return index_; }

  private:
    std::filesystem::path root_;
    RegistryIndex index_;
};

} // namespace corvel::test
