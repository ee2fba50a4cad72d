/*
 * Gives a test's child process its own mount namespace with private mounts, and remounts paths
 * read-only inside it. When the process lacks permission, it falls back to a new user namespace in
 * which it is root. The /proc maps are written with plain open, write and close calls.
 */
#include "support/MountNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace corvel::test {

namespace {

// Uses a single write call, and reports success only when every byte went out and close succeeded.
bool writeWhole(const char* file, const char* text) {
    const int descriptor = ::open(file, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = ::write(descriptor, text, static_cast<size_t>(length)) == length;
    return ::close(descriptor) == 0 && written;
}

// "0 <id> 1": root of the new user namespace is `id` outside it.
bool mapRootOnto(const char* file, unsigned id) {
    // For id 1000 this builds "0 1000 1". to_chars stops three bytes before the end, leaving room
    // for " 1" and its terminator, which memcpy copies.
    char line[32] = "0 ";
    char* const end = std::to_chars(line + 2, line + sizeof line - 3, id).ptr;
    std::memcpy(end, " 1", 3);
    return writeWhole(file, line);
}

} // namespace

bool ownMountNamespace() {
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    // Tries a mount namespace alone first, and adds a user namespace only on EPERM. setgroups must
    // be denied before an unprivileged process may write gid_map.
    if (::unshare(CLONE_NEWNS) != 0) {
        if (errno != EPERM || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeWhole("/proc/self/setgroups", "deny") || !mapRootOnto("/proc/self/uid_map", user) ||
            !mapRootOnto("/proc/self/gid_map", group))
            return false;
    }
    // Makes every mount under / private, recursively, so later mounts do not propagate back to the
    // parent namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountReadOnly(const std::filesystem::path& path) {
    // A user namespace may not clear the flags of a mount it did not make.
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0)
        return false;
    // Collects the MS_ flag for each ST_ flag the mount already has, since a remount without them
    // would try to clear them.
    unsigned long kept = 0;
    const struct {
        unsigned long has;
        unsigned long keeps;
    } flags[] = {{ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
                 {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto& flag : flags)
        if ((status.f_flag & flag.has) != 0)
            kept |= flag.keeps;
    // The bind mount gives the path a mount of its own, which the second call then remounts
    // read-only.
    return ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | kept, nullptr) == 0;
}

} // namespace corvel::test
