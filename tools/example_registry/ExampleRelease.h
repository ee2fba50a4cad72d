#pragma once
// The description of the example registry under examples/registry: who
// publishes it (publisher.json) and what each release holds
// (releases/<version>.json), with the component sources and theme files kept
// beside them.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "registry/JSONDecoder.h"
#include "registry/RegistryItemSource.h"
#include "registry/RegistryThemeSource.h"

namespace corvel::example {

/// publisher.json: the registry's fields and its releases, oldest first.
struct Publisher {
    std::string name;
    std::string homepage;
    std::string license;
    std::vector<std::string> platforms;
    std::map<std::string, std::string> minimumOS;
    /// Paths of the release descriptions, relative to the examples folder.
    std::vector<std::string> releases;

    static Publisher decode(const JSONDecoder& json);
};

/// One component of a release: its record as published, without the files'
/// bytes, which are read from `source`.
struct Item {
    /// Every field but `files`, which stays empty until itemSource reads them.
    RegistryItemSource record;
    /// Folder of the component's files, relative to the examples folder.
    std::string source;
    /// Paths of the files within `source`, in the order they are published.
    std::vector<std::string> files;

    static Item decode(const JSONDecoder& json);
};

/// One theme of a release; `file` is relative to the examples folder.
struct Theme {
    std::string id;
    std::string name;
    std::string summary;
    std::string file;

    static Theme decode(const JSONDecoder& json);
};

struct Release {
    std::string version;
    std::string date;
    std::vector<Item> items;
    std::vector<Theme> themes;

    static Release decode(const JSONDecoder& json);
};

/// Reads publisher.json of the examples folder.
Publisher readPublisher(const std::filesystem::path& examples);
/// Reads a release description.
Release readRelease(const std::filesystem::path& examples, const std::string& path);

/// The item with the bytes of its files.
RegistryItemSource itemSource(const std::filesystem::path& examples, const Item& item);
/// The theme with the bytes of its file.
RegistryThemeSource themeSource(const std::filesystem::path& examples, const Theme& theme);

} // namespace corvel::example
