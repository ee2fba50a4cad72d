#include "cli/Project.h"

#include <sys/stat.h>

#include "cli/CLIError.h"
#include "cli/StandardPath.h"
#include "registry/RegistryPath.h"
#include "registry/RegularFile.h"

namespace corvel {

Project::Project(const std::filesystem::path& root) : root_(standardisedPath(root)) {}

std::filesystem::path Project::configURL() const { return root_ / "corvel.json"; }

std::filesystem::path Project::lockURL() const { return root_ / "corvel.lock.json"; }

std::filesystem::path Project::url(const std::string& path) const {
    RegistryPath::validate(path);
    std::filesystem::path location = root_;
    for (const auto& component : RegistryPath::components(path)) {
        location /= component;
        struct stat info {};
        // An item that cannot be looked at (missing, not permitted, a file in
        // the way) is no link; only an existing link is refused.
        if (::lstat(location.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            throw CLIError(RegistryError::unsafePath(path, "\"" + component + "\" is a symbolic link"));
    }
    return location;
}

std::optional<std::string> Project::read(const std::string& path) const {
    const auto location = url(path);
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0) return std::nullopt;
    if (S_ISDIR(info.st_mode)) throw CLIError(RegistryError::unsafePath(path, "a directory is in the way"));
    return RegularFile::read(location, RegularFile::FinalLink::refuse);
}

} // namespace corvel
