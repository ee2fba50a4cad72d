#include "registry/FileKind.h"

#include <sys/stat.h>

#include "base/FailedLook.h"

namespace corvel::FileKind {

bool isDirectory(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (FailedLook::isAbsence(errno))
        return false;
    throw FailedLook::error("look at", path, errno);
}

EntryKind entryKind(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (FailedLook::isAbsence(errno))
            return EntryKind::none;
        throw FailedLook::error("look at", path, errno);
    }
    if (S_ISLNK(info.st_mode))
        return EntryKind::symlink;
    if (S_ISDIR(info.st_mode))
        return EntryKind::directory;
    return EntryKind::other;
}

} // namespace corvel::FileKind
