#pragma once
// The registry index "registry.json": every component and theme with all its
// published versions. Plain values; a decoded index is trusted only after
// RegistryValidator::validate.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"

namespace corvel {

/// One published version of a component or theme.
struct RegistryIndexVersion {
    std::string version;
    /// Registry-relative path of the version's manifest.json or theme.json.
    std::string path;
    /// SHA-256 of the exact bytes at `path`.
    std::string sha256;

    static RegistryIndexVersion decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const RegistryIndexVersion&, const RegistryIndexVersion&) = default;
};

/// One component or theme with all its published versions.
struct RegistryIndexEntry {
    std::string id;
    std::string name;
    std::string kind;
    std::optional<std::string> category;
    std::string summary;
    std::string latest;
    std::vector<RegistryIndexVersion> versions;

    /// The first row whose version text equals `version` (canonically equal text, no case
    /// folding, trimming or version parsing), or null.
    const RegistryIndexVersion* version(std::string_view version) const;

    /// "category" may be absent or null; it is written only when present.
    static RegistryIndexEntry decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const RegistryIndexEntry&, const RegistryIndexEntry&) = default;
};

struct RegistryIndex {
    int64_t schemaVersion = 0;
    std::string name;
    std::string homepage;
    std::string license;
    std::vector<RegistryIndexEntry> items;
    std::vector<RegistryIndexEntry> themes;

    /// The first entry of `items` whose id equals `id` (canonically equal text), or null.
    const RegistryIndexEntry* item(std::string_view id) const;
    /// The first entry of `themes` whose id equals `id` (canonically equal text), or null.
    const RegistryIndexEntry* theme(std::string_view id) const;

    /// Read with RegistryJSON::decode<RegistryIndex>, written with RegistryJSON::encode.
    static RegistryIndex decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const RegistryIndex&, const RegistryIndex&) = default;
};

} // namespace corvel
