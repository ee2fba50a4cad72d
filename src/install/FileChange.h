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

    static FileChange write(std::string path, std::string data);
    static FileChange delete_(std::string path);

    friend bool operator==(const FileChange&, const FileChange&) = default;
};

template <> struct RawValues<FileChange::Action> {
    static constexpr std::string_view typeName = "FileChange.Action";
    static constexpr std::array<std::string_view, 2> texts{"write", "delete"};
};

} // namespace corvel
