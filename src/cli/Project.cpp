#include "cli/Project.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/FailedLook.h"
#include "base/OpenBeneath.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/StandardPath.h"
#include "registry/FileKind.h"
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
    // Once a component is not there, nothing below it is: the rest is not looked at.
    bool absent = false;
    for (const auto& component : RegistryPath::components(path)) {
        location /= component;
        if (absent)
            continue;
        struct stat info {};
        if (::lstat(location.c_str(), &info) != 0) {
            // Only "not there yet" passes: a component that cannot be looked at may be a link.
            if (!FailedLook::isAbsence(errno))
                throw FailedLook::error("look at", location, errno);
            absent = true;
        } else if (S_ISLNK(info.st_mode)) {
            throw CLIError(RegistryError::unsafePath(path, "\"" + component + "\" is a symbolic link"));
        }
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
    std::optional<OpenFile> opened = open(path, root);
    if (!opened)
        return std::nullopt;
    return RegularFile::read(opened->file.get(), opened->status, opened->location);
}

std::optional<Project::OpenFile> Project::open(const std::string& path, const FileDescriptor& root) const {
    RegistryPath::validate(path);
    OpenFile opened;
    // The common case in one lookup: the file opened below the root, no link on the way.
    if ((opened.file = OpenBeneath::open(root, path, OpenBeneath::Links::refuse)) &&
        ::fstat(opened.file.get(), &opened.status) == 0) {
        if (S_ISDIR(opened.status.st_mode))
            throw directoryInTheWay(path);
        opened.location = root_ / path;
        return opened;
    }
    // A link on the way, nothing there, or no permission: the walk names the link.
    opened.location = url(path);
    if (::stat(opened.location.c_str(), &opened.status) != 0) {
        // Only "nothing there" is none: a file that cannot be looked at is not a missing one.
        if (FailedLook::isAbsence(errno))
            return std::nullopt;
        throw FailedLook::error("read", opened.location, errno);
    }
    if (S_ISDIR(opened.status.st_mode))
        throw directoryInTheWay(path);
    opened.file = RegularFile::open(opened.location, RegularFile::FinalLink::refuse, opened.status);
    return opened;
}

void Project::refuseDirectory(const std::string& path) const {
    if (FileKind::isDirectory(url(path)))
        throw directoryInTheWay(path);
}

CLIError Project::directoryInTheWay(const std::string& path) {
    return CLIError(RegistryError::unsafePath(path, "a directory is in the way"));
}

CLIError Project::unreadableFile(const std::filesystem::path& file, std::error_code code) {
    const std::string name = file.filename().string();
    if (code == RegularFile::notRegularFile()) {
        try {
            if (FileKind::isDirectory(file))
                return directoryInTheWay(name);
        } catch (const std::filesystem::filesystem_error& look) {
            code = look.code();
        }
    }
    return CLIError("unreadable",
                    name + " exists but could not be read (" + code.message() + "). Nothing was changed.",
                    std::nullopt, std::nullopt, ExitCode::failure);
}

} // namespace corvel
