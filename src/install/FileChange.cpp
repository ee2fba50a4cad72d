#include "install/FileChange.h"

namespace corvel {

FileChange FileChange::write(std::string path, std::string data) {
    return FileChange{std::move(path), Action::write, std::move(data)};
}

FileChange FileChange::delete_(std::string path) {
    return FileChange{std::move(path), Action::delete_, std::nullopt};
}

std::string_view rawValue(FileChange::Action action) {
    return action == FileChange::Action::write ? "write" : "delete";
}

std::optional<FileChange::Action> fileChangeActionFromRaw(std::string_view raw) {
    if (raw == "write")
        return FileChange::Action::write;
    if (raw == "delete")
        return FileChange::Action::delete_;
    return std::nullopt;
}

} // namespace corvel
