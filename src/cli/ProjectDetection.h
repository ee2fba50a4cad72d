#pragma once
// Classifies a project directory as a package, an Xcode project or neither,
// with a suggested sources folder when the layout leaves one sensible choice.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/JSONValue.h"

namespace corvel {

struct ProjectDetection {
    enum class Kind { swiftPackage, xcodeProject, unknown };

    Kind kind = Kind::unknown;
    std::optional<std::string> suggestedSourcesPath;
    std::vector<std::string> notes;

    /// Looks only at directory listings and at whether entries are
    /// directories. A directory that is not there lists as empty; one that
    /// cannot be listed, or an entry that cannot be looked at, throws a
    /// `std::filesystem::filesystem_error`: a guess made on part of the
    /// layout could name the wrong place.
    static ProjectDetection detect(const std::filesystem::path& directory);

    static std::string rawValue(Kind kind);
    JSONValue toJSON() const;

    friend bool operator==(const ProjectDetection&, const ProjectDetection&) = default;
};

} // namespace corvel
