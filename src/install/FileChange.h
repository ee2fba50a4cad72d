#pragma once
// One change to one project file: write new bytes, or delete what is there.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/RawValues.h"

namespace corvel {

struct FileChange {
    enum class Action { write, delete_ };

    /// Project-relative path, components separated by "/".
    std::string path;
    Action action = Action::write;
    /// The new content of a write; absent for a delete.
    std::optional<std::string> data;
    /// The SHA-256 of `data` (64 lower-case hexadecimal digits), when the
    /// caller knows it already, as for a registry file it verified; the
    /// transaction works it out otherwise. A property of `data`, not a part of
    /// what the change is: equality leaves it out.
    std::optional<std::string> sha256{};

    static FileChange write(std::string path, std::string data,
                            std::optional<std::string> sha256 = std::nullopt);
    static FileChange delete_(std::string path);

    friend bool operator==(const FileChange& a, const FileChange& b) {
        return a.path == b.path && a.action == b.action && a.data == b.data;
    }
};

template <> struct RawValues<FileChange::Action> {
    static constexpr std::string_view typeName = "FileChange.Action";
    static constexpr std::array<std::string_view, 2> texts{"write", "delete"};
};

} // namespace corvel
