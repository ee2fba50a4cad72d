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

bool isPresent(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return true;
    if (FailedLook::isAbsence(errno))
        return false;
    throw FailedLook::error("look at", path, errno);
}

} // namespace corvel::FileKind
