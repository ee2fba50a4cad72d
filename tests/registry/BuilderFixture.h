#pragma once
// Small registries for builder tests: items with one or more files, a builder
// over a temporary directory, and readers for what a build left on disk.

#include "registry/RegistryBuilder.h"
#include "registry/RegistryIndex.h"
#include "registry/RegistryJSON.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvel::test {

/// A custom-velin item with one Swift file of its own (or the given files).
inline RegistryItemSource item(const std::string& id, std::vector<std::string> dependencies = {},
                               std::vector<RegistryItemSource::File> files = {}) {
    if (files.empty())
        files.push_back({"Sources/" + id + "/View.swift", "struct View {} // " + id + "\n"});
    return RegistryItemSource(id, "Name of " + id, "custom-velin", "buttons", "About " + id,
                              std::move(dependencies), {}, std::move(files), {}, {}, {}, {"Notes of " + id});
}

inline RegistryThemeSource theme(const std::string& id, const std::string& data = "{\"id\":\"t\"}") {
    return RegistryThemeSource(id, "Theme " + id, "Summary of " + id, data);
}

inline RegistryBuilder builder(const std::filesystem::path& root, const std::string& version = "1.0.0",
                               bool allowOverwrite = false) {
    return RegistryBuilder(root, "Example", "https://example.invalid", "MIT", version, "2026-01-15",
                           {"iOS", "macOS"}, {{"iOS", "26.0"}, {"macOS", "26.0"}}, allowOverwrite);
}

inline RegistryIndex readIndex(const std::filesystem::path& root) {
    return RegistryJSON::decode<RegistryIndex>(readFile(root / "registry.json"), "index",
                                               RegistryJSON::maximumDocumentBytes);
}

inline ComponentManifest readManifest(const std::filesystem::path& root, const std::string& id,
                                      const std::string& version) {
    return RegistryJSON::decode<ComponentManifest>(
        readFile(root / "components" / id / version / "manifest.json"), "manifest",
        RegistryJSON::maximumDocumentBytes);
}

/// Every regular file below `root` with its bytes, by relative path.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).string()] = readFile(entry.path());
    return files;
}

} // namespace corvel::test
