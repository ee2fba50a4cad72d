#pragma once
// One change to one project file: write new bytes, or delete what is there.

#include <optional>
#include <string>
#include <string_view>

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

/// "write" or "delete".
std::string_view rawValue(FileChange::Action action);
/// Accepts exactly "write" and "delete".
std::optional<FileChange::Action> fileChangeActionFromRaw(std::string_view raw);

} // namespace corvel
