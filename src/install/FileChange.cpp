#include "install/FileChange.h"

namespace corvel {

FileChange FileChange::write(std::string path, std::string data) {
    return FileChange{std::move(path), Action::write, std::move(data)};
}

FileChange FileChange::delete_(std::string path) {
    return FileChange{std::move(path), Action::delete_, std::nullopt};
}

} // namespace corvel
