#include "cli/Project.h"

#include <sys/stat.h>

#include "base/OpenBeneath.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/StandardPath.h"
#include "registry/RegistryPath.h"

namespace corvel {
Project::Project(const std::filesystem::path& root) : root_(standardisedPath(root)) {}

std::filesystem::path Project::configURL() const {
    return root_ / "corvel.json";
}

std::filesystem::path Project::lockURL() const {
    return root_ / "corvel.lock.json";
}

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
    return read(path, openRoot());
}

FileDescriptor Project::openRoot() const {
    return OpenBeneath::directory(root_.string());
}

std::optional<std::string> Project::read(const std::string& path, const FileDescriptor& root) const {
    RegistryPath::validate(path);
    if (FileDescriptor file = OpenBeneath::open(root, path, OpenBeneath::Links::refuse)) {
        struct stat info {};
        if (::fstat(file.get(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                throw directoryInTheWay(path);
            return RegularFile::read(file.get(), info, root_ / path);
        }
    }
    // A link on the way, nothing there, or no permission: the walk names the link.
    const auto location = url(path);
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        throw directoryInTheWay(path);
    return RegularFile::read(location, RegularFile::FinalLink::refuse);
}

void Project::refuseDirectory(const std::string& path) const {
    struct stat info {};
    if (::stat(url(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw directoryInTheWay(path);
}

CLIError Project::directoryInTheWay(const std::string& path) {
    return CLIError(RegistryError::unsafePath(path, "a directory is in the way"));
}

} // namespace corvel
