#pragma once
// What an install or update does with one project file.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "install/InstallOptions.h"

namespace corvel {

struct FilePlan {
    enum class Action {
        create,       ///< nothing on disk: the registry file is written
        replace,      ///< the locked file is on disk: it is replaced
        unchanged,    ///< the disk already holds the registry file
        conflict,     ///< changed locally: the plan may not be applied
        overwrite,    ///< changed locally and replaced; the old content saved as "<path>.orig"
        incoming,     ///< changed locally and kept; the registry file written as "<path>.incoming"
        delete_,      ///< dropped by the new version and unchanged: deleted
        keepModified, ///< dropped by the new version but changed locally: kept, and left out of the lock
    };

    /// Relative to the project root.
    std::string path;
    Action action = Action::create;

    /// {"path", "action"}.
    JSONValue toJSON() const;

    /// What to do with a project file whose bytes are `disk` (none when
    /// nothing is there): `published` is the checksum of the registry's file,
    /// `locked` that of the file the lock recorded, if any. One of create,
    /// unchanged, replace, overwrite, incoming and conflict.
    static Action decide(const std::optional<std::string>& disk, std::string_view published,
                         std::optional<std::string_view> locked, const InstallOptions& options);

    friend bool operator==(const FilePlan&, const FilePlan&) = default;
};

template <> struct RawValues<FilePlan::Action> {
    static constexpr std::string_view typeName = "FilePlan.Action";
    static constexpr std::array<std::string_view, 8> texts{
        "create", "replace", "unchanged", "conflict", "overwrite", "incoming", "delete", "keep-modified"};
};

} // namespace corvel
