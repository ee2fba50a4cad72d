#pragma once
// A component manifest: one published version of one component, what it needs
// and every file that belongs to it. Stored in the registry as
// components/<id>/<version>/manifest.json.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/HashCombine.h"
#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"
#include "registry/ManifestFile.h"

namespace corvel {

/// Another component that a component needs.
struct ManifestDependency {
    std::string id;
    std::string version;

    static ManifestDependency decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const ManifestDependency&, const ManifestDependency&) = default;
};

/// One usage example.
struct ManifestExample {
    std::string title;
    std::string code;

    static ManifestExample decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const ManifestExample&, const ManifestExample&) = default;
};

/// The notes of one release.
struct ManifestChange {
    std::string version;
    std::string date;
    std::vector<std::string> changes;

    static ManifestChange decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const ManifestChange&, const ManifestChange&) = default;
};

struct ComponentManifest {
    int64_t schemaVersion = 0;
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string kind;
    std::optional<std::string> category;
    std::vector<std::string> platforms;
    /// Platform name -> minimum operating-system version text.
    std::map<std::string, std::string> minimumOS;
    std::vector<ManifestDependency> dependencies;
    std::vector<std::string> frameworks;
    std::vector<ManifestFile> files;
    /// Content digest of `files`; set once by the computing constructor, kept as read when decoded,
    /// and never updated when `files` changes afterwards.
    std::string sha256;
    std::string license;
    std::vector<std::string> symbols;
    std::vector<ManifestExample> examples;
    std::vector<std::string> accessibility;
    std::vector<ManifestChange> changelog;

    /// An empty manifest, for decoding.
    ComponentManifest() = default;

    /// Stores the fields unchanged, without checks, and sets `sha256` to the content digest of `files`.
    ComponentManifest(int64_t schemaVersion, std::string id, std::string name, std::string version,
                      std::string description, std::string kind, std::optional<std::string> category,
                      std::vector<std::string> platforms, std::map<std::string, std::string> minimumOS,
                      std::vector<ManifestDependency> dependencies, std::vector<std::string> frameworks,
                      std::vector<ManifestFile> files, std::string license, std::vector<std::string> symbols,
                      std::vector<ManifestExample> examples, std::vector<std::string> accessibility,
                      std::vector<ManifestChange> changelog);

    /// "components/<id>/<version>".
    std::string directory() const;
    /// "components/<id>/<version>/manifest.json".
    std::string manifestPath() const;
    /// "components/<id>/<version>/files/<file.path>". Checks nothing: validate first.
    std::string registryPath(const ManifestFile& file) const;

    /// Read with RegistryJSON::decode<ComponentManifest>, which keeps the stored `sha256`;
    /// written with RegistryJSON::encode.
    static ComponentManifest decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const ComponentManifest&, const ComponentManifest&) = default;
};

} // namespace corvel

template <> struct std::hash<corvel::ManifestDependency> {
    std::size_t operator()(const corvel::ManifestDependency& dependency) const noexcept {
        std::size_t seed = 0;
        corvel::hashCombine(seed, dependency.id);
        corvel::hashCombine(seed, dependency.version);
        return seed;
    }
};

template <> struct std::hash<corvel::ManifestExample> {
    std::size_t operator()(const corvel::ManifestExample& example) const noexcept {
        std::size_t seed = 0;
        corvel::hashCombine(seed, example.title);
        corvel::hashCombine(seed, example.code);
        return seed;
    }
};

template <> struct std::hash<corvel::ManifestChange> {
    std::size_t operator()(const corvel::ManifestChange& change) const noexcept {
        std::size_t seed = 0;
        corvel::hashCombine(seed, change.version);
        corvel::hashCombine(seed, change.date);
        corvel::hashCombine(seed, change.changes);
        return seed;
    }
};
