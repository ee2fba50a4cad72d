/*
 * Opens a directory as an O_PATH handle, then opens files below it through the openat2 system
 * call, invoked directly with syscall; every failure comes back as an empty descriptor.
 */
#include "base/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvel::OpenBeneath {

FileDescriptor directory(const std::string& path) {
    return FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FileDescriptor open(const FileDescriptor& directory, const std::string& path, Links links) {
    if (!directory)
        return FileDescriptor();
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | (links == Links::refuse ? RESOLVE_NO_SYMLINKS : 0);
    for (;;) {
        const long fd = ::syscall(SYS_openat2, directory.get(), path.c_str(), &how, sizeof how);
        if (fd >= 0)
            return FileDescriptor(static_cast<int>(fd));
        // An interrupted call is retried. Any other error, ENOSYS on a kernel without openat2
        // included, ends the loop with an empty descriptor.
        if (errno != EINTR)
            return FileDescriptor();
    }
}

} // namespace corvel::OpenBeneath
