/*
 * Takes an exclusive flock on the project root through a descriptor that the returned lock owns.
 * It tries without blocking and sleeps between tries, so a cancellation can end the wait.
 */
#include "install/ProjectDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace corvel {

namespace {
// The pause between tries, which is also about how long a cancellation can go unnoticed.
constexpr auto retryInterval = std::chrono::milliseconds(25);
}

ProjectDirectoryLock
ProjectDirectoryLock::acquire(const Project& project,
                              const std::shared_ptr<const CancellationToken>& cancellation) {
    FileDescriptor root(::open(project.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root)
        throw std::filesystem::filesystem_error("cannot open the project directory", project.root(),
                                                std::error_code(errno, std::generic_category()));
    // Non-blocking tries, so that a cancellation ends the wait.
    for (;;) {
        if (::flock(root.get(), LOCK_EX | LOCK_NB) == 0)
            return ProjectDirectoryLock(std::move(root));
        // errno is saved at once, because the calls below may change it.
        const int error = errno;
        // EWOULDBLOCK means another holder still has the lock and EINTR means an interrupted try;
        // both lead to another try, and any other error is thrown.
        if (error != EWOULDBLOCK && error != EINTR)
            throw std::filesystem::filesystem_error("cannot lock the project directory", project.root(),
                                                    std::error_code(error, std::generic_category()));
        if (cancellation)
            cancellation->check();
        std::this_thread::sleep_for(retryInterval);
    }
}

} // namespace corvel
