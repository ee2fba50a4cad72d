/*
 * Builds component manifests and derives their registry locations. The computing constructor
 * stores every field and hashes the files into sha256. The path methods all build on directory(),
 * so the id and version decide where the manifest and every one of its files live.
 */
#include "registry/ComponentManifest.h"

#include "registry/RegistryHash.h"

namespace corvel {

// sha256 hashes the member `files`, not the parameter, which has already been moved from. This
// works because `files` is declared before `sha256`; reordering those members would hash an empty
// vector.
ComponentManifest::ComponentManifest(
    int64_t schemaVersion_, std::string id_, std::string name_, std::string version_,
    std::string description_, std::string kind_, std::optional<std::string> category_,
    std::vector<std::string> platforms_, std::map<std::string, std::string> minimumOS_,
    std::vector<ManifestDependency> dependencies_, std::vector<std::string> frameworks_,
    std::vector<ManifestFile> files_, std::string license_, std::vector<std::string> symbols_,
    std::vector<ManifestExample> examples_, std::vector<std::string> accessibility_,
    std::vector<ManifestChange> changelog_)
    : schemaVersion(schemaVersion_), id(std::move(id_)), name(std::move(name_)), version(std::move(version_)),
      description(std::move(description_)), kind(std::move(kind_)), category(std::move(category_)),
      platforms(std::move(platforms_)), minimumOS(std::move(minimumOS_)),
      dependencies(std::move(dependencies_)), frameworks(std::move(frameworks_)), files(std::move(files_)),
      sha256(RegistryHash::contentDigest(files)), license(std::move(license_)), symbols(std::move(symbols_)),
      examples(std::move(examples_)), accessibility(std::move(accessibility_)),
      changelog(std::move(changelog_)) {}

std::string ComponentManifest::directory() const {
    // Joins id and version as given, with no escaping or checks.
    return "components/" + id + "/" + version;
}

std::string ComponentManifest::manifestPath() const {
    return directory() + "/manifest.json";
}

std::string ComponentManifest::registryPath(const ManifestFile& file) const {
    // For example, id "button", version "1.0.0" and path "Sources/Button.swift" give
    // "components/button/1.0.0/files/Sources/Button.swift".
    return directory() + "/files/" + file.path;
}

} // namespace corvel
