#include "registry/FileKind.h"

#include <sys/stat.h>

#include "base/FailedLook.h"

namespace corvel::FileKind {

namespace {

// Whether `path`, its links followed, leads to a directory; false when the
// look fails with an errno value that `findsNothing` takes for nothing there.
bool leadsToDirectory(const std::filesystem::path& path, bool (*findsNothing)(int) noexcept) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const int error = errno;
    if (findsNothing(error))
        return false;
    throw FailedLook::error("look at", path, error);
}

} // namespace

bool isDirectory(const std::filesystem::path& path) {
    return leadsToDirectory(path, FailedLook::isAbsence);
}

bool resolvesToDirectory(const std::filesystem::path& path) {
    return leadsToDirectory(path, FailedLook::isAbsenceAlongPath);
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
    return S_ISREG(info.st_mode) ? EntryKind::regular : EntryKind::other;
}

} // namespace corvel::FileKind
