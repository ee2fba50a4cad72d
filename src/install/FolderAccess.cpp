/*
 * Finds out by looking only whether the process may add or remove entries of a folder, and which
 * existing folder a move into a possibly missing one writes in. refusal asks the kernel through
 * faccessat, and writtenFor climbs parent paths until something is there.
 */
#include "install/FolderAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/FailedLook.h"
#include "registry/FileKind.h"

namespace corvel::FolderAccess {
namespace fs = std::filesystem;
using FileKind::EntryKind;

std::optional<std::error_code> refusal(const fs::path& folder) {
    // The kernel answers for the effective ids, their groups, ACLs and the mount.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return std::nullopt;
    const int error = errno;
    // Only these three errno values count as a refusal; any other failure of the look, such as
    // ENOENT or ENOTDIR, is thrown.
    if (error == EACCES || error == EPERM || error == EROFS)
        return std::error_code(error, std::generic_category());
    throw FailedLook::error("look at", folder, error);
}

std::optional<fs::path> writtenFor(const fs::path& folder) {
    fs::path at = folder;
    EntryKind kind = FileKind::entryKind(at);
    // has_relative_path ends the climb at the root: "/a/b/c" with none of them there tries "/a/b",
    // then "/a", then "/".
    while (kind == EntryKind::none && at.has_relative_path()) {
        at = at.parent_path();
        kind = FileKind::entryKind(at);
    }
    if (kind != EntryKind::directory)
        return std::nullopt;
    return at;
}

} // namespace corvel::FolderAccess
