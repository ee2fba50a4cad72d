#pragma once
// The registry that the whole-command and planner benchmarks install from:
// 50 components of 10 files each (2 KiB per file), published into a
// temporary directory.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry/RegistryBuilder.h"

namespace corvel::bench {

constexpr int componentCount = 50;
constexpr int filesPerComponent = 10;
constexpr std::size_t fileBytes = 2048;

inline std::filesystem::path freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

inline std::string componentId(int index) {
    return "part-" + std::to_string(index);
}

/// Publishes the components into `root`; with `chained`, each one depends on
/// the one before it, so that ordering and re-resolution take part.
inline void publishRegistry(const std::filesystem::path& root, bool chained) {
    std::vector<RegistryItemSource> items;
    for (int c = 0; c < componentCount; ++c) {
        std::vector<RegistryItemSource::File> files;
        for (int f = 0; f < filesPerComponent; ++f) {
            std::string data;
            while (data.size() < fileBytes)
                data += "let value" + std::to_string(f) + " = \"" + componentId(c) + "\"\n";
            files.push_back({"Part" + std::to_string(c) + "/File" + std::to_string(f) + ".swift", data});
        }
        std::vector<std::string> dependencies;
        if (chained && c > 0)
            dependencies.push_back(componentId(c - 1));
        items.emplace_back(componentId(c), "Part " + std::to_string(c), "primitive", std::nullopt, "A part.",
                           dependencies, std::vector<std::string>{}, std::move(files),
                           std::vector<std::string>{}, std::vector<ManifestExample>{},
                           std::vector<std::string>{}, std::vector<std::string>{"First release."});
    }
    RegistryBuilder(root, "Bench", "https://example.invalid", "MIT", "1.0.0", "2026-01-15", {"iOS"},
                    {{"iOS", "26.0"}}, false)
        .build(items, {}, std::nullopt);
}

} // namespace corvel::bench
