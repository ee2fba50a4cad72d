#pragma once
// corvel.json: which registry the project installs from, where component
// sources and theme files go, and the optional key of the registry index.

#include <cstdint>
#include <optional>
#include <string>

#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"

namespace corvel {

struct ProjectConfig {
    ProjectConfig(std::string registry, std::string sourcesPath, std::string themesPath,
                  std::optional<std::string> publicKey = std::nullopt);

    int64_t schemaVersion = 1;
    std::string registry;
    std::string sourcesPath;
    std::string themesPath;
    std::optional<std::string> publicKey;

    static constexpr const char* fileName = "corvel.json";
    /// The public registry; its address is a setting of the build.
    static const std::string& defaultRegistry();
    /// Byte limit of corvel.json.
    static constexpr int64_t maximumBytes = 65'536;

    /// Throws the error of the first rule the configuration breaks.
    void validate() const;

    static ProjectConfig decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const ProjectConfig&, const ProjectConfig&) = default;
};

} // namespace corvel
