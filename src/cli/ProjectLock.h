#pragma once
// The lock file corvel.lock.json: what the command line installed, so that a
// later command can tell a file the developer changed from one the registry
// changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"
#include "registry/ManifestFile.h"

namespace corvel {

/// One installed component.
struct LockedItem {
    std::string id;
    std::string version;
    std::string kind;
    /// True when the developer asked for the component by name, false for a dependency only.
    bool requested = false;
    std::vector<std::string> dependencies;
    /// The content digest of the installed manifest.
    std::string digest;
    /// Every file written for the component, with project-relative paths.
    std::vector<ManifestFile> files;

    static LockedItem decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const LockedItem&, const LockedItem&) = default;
};

/// One installed theme.
struct LockedTheme {
    std::string id;
    std::string version;
    /// Project-relative path of the installed theme file.
    std::string path;
    std::string sha256;

    static LockedTheme decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    friend bool operator==(const LockedTheme&, const LockedTheme&) = default;
};

struct ProjectLock {
    static constexpr std::string_view fileName = "corvel.lock.json";
    static constexpr int64_t maximumBytes = 1048576;

    int64_t schemaVersion = 0;
    /// Identity of the registry source the entries were installed from.
    std::string registry;
    std::vector<LockedItem> items;
    std::vector<LockedTheme> themes;

    /// An empty record, for decoding.
    ProjectLock() = default;
    /// A lock of schema version 1 with the given values.
    ProjectLock(std::string registry, std::vector<LockedItem> items, std::vector<LockedTheme> themes);

    /// Reads, decodes and validates the lock file at `file`. Nothing there gives the empty lock
    /// for `registry`. A lock that is there but cannot be read is refused with the `CLIError` of
    /// `Project::unreadableFile` ("unsafe_path" for a directory, else "unreadable"): a command
    /// never writes a new lock over what it could not read, nor reports on a project as if
    /// nothing were installed. Decoding and validation errors are thrown.
    static ProjectLock load(const std::filesystem::path& file, const std::string& registry);

    /// Read with RegistryJSON::decode<ProjectLock>, written with RegistryJSON::encode.
    static ProjectLock decode(const JSONDecoder& json);
    JSONValue toJSON() const;

    /// Throws the error of the first broken rule: the schema version (CLIError), item ids and
    /// versions (RegistryError), file paths (RegistryError) and checksums (CLIError
    /// "invalid_lock"), theme ids and paths.
    void validate() const;

    /// The first item whose id equals `id`, or null.
    const LockedItem* item(std::string_view id) const;
    /// The first theme whose id equals `id`, or null.
    const LockedTheme* theme(std::string_view id) const;
    /// The first item listing a file whose path equals `path` ignoring case, or null.
    const LockedItem* owner(std::string_view path) const;
    /// `owner` for every locked path at once, keyed by `ownerKey`: for a caller
    /// that asks for many paths.
    std::unordered_map<std::string, const LockedItem*> owners() const;
    /// The form in which `owner` compares paths: lower-cased, then composed.
    static std::string ownerKey(std::string_view path);

    /// Replaces every item with the entry's id by the entry, then sorts the items by id, stably.
    void set(LockedItem item);
    /// Replaces every theme with the entry's id by the entry, then sorts the themes by id, stably.
    void set(LockedTheme theme);

    friend bool operator==(const ProjectLock&, const ProjectLock&) = default;
};

} // namespace corvel
