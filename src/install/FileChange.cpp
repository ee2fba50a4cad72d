/*
 * Builds the two kinds of change: a write carrying its bytes and an optional checksum already
 * known, and a delete carrying neither.
 */
#include "install/FileChange.h"

namespace corvel {

FileChange FileChange::write(std::string path, std::string data, std::optional<std::string> sha256) {
    return FileChange{std::move(path), Action::write, std::move(data), std::move(sha256)};
}

FileChange FileChange::delete_(std::string path) {
    return FileChange{std::move(path), Action::delete_, std::nullopt};
}

} // namespace corvel
