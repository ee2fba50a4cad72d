#pragma once
// One component to publish: what goes into its manifest and index entry, its
// files with their exact contents, and the change notes of the version being
// published.

#include <optional>
#include <string>
#include <vector>

#include "registry/ComponentManifest.h"

namespace corvel {

struct RegistryItemSource {
    /// One file of the component: its path within the component and its bytes.
    struct File {
        std::string path;
        std::string data;
    };

    std::string id;
    std::string name;
    std::string kind;
    std::optional<std::string> category;
    /// The manifest's description and the index entry's summary.
    std::string description;
    /// Identifiers of components of the same build.
    std::vector<std::string> dependencies;
    std::vector<std::string> frameworks;
    /// Written to disk in this order; listed in the manifest sorted by path.
    std::vector<File> files;
    std::vector<std::string> symbols;
    std::vector<ManifestExample> examples;
    std::vector<std::string> accessibility;
    /// Change notes of the version this build publishes.
    std::vector<std::string> changes;

    /// Stores the fields unchanged; nothing is checked here.
    RegistryItemSource(std::string id, std::string name, std::string kind,
                       std::optional<std::string> category, std::string description,
                       std::vector<std::string> dependencies, std::vector<std::string> frameworks,
                       std::vector<File> files, std::vector<std::string> symbols,
                       std::vector<ManifestExample> examples, std::vector<std::string> accessibility,
                       std::vector<std::string> changes)
        : id(std::move(id)), name(std::move(name)), kind(std::move(kind)), category(std::move(category)),
          description(std::move(description)), dependencies(std::move(dependencies)),
          frameworks(std::move(frameworks)), files(std::move(files)), symbols(std::move(symbols)),
          examples(std::move(examples)), accessibility(std::move(accessibility)),
          changes(std::move(changes)) {}
};

} // namespace corvel
