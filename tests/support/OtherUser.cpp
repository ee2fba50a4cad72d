#include "support/OtherUser.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "base/FileDescriptor.h"

namespace corvel::test::OtherUser {
namespace fs = std::filesystem;

namespace {

constexpr int kRefused = 99;

void give(const fs::path& path) {
    if (::lchown(path.c_str(), kId, kId) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
}

} // namespace

bool handOver(const fs::path& directory) {
    if (::geteuid() != 0)
        return true;
    for (fs::path above = directory.parent_path(); !above.empty(); above = above.parent_path()) {
        struct stat status {};
        if (::stat(above.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return false;
        if (above == above.root_path())
            break;
    }
    give(directory);
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        give(entry.path());
    return true;
}

void writeProtect(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

bool become() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kId) == 0 && ::setuid(kId) == 0;
}

std::optional<std::string> run(const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::close(channel[0]);
        if (!become())
            ::_exit(kRefused);
        int status = 0;
        try {
            status = writeAll(channel[1], work()) == 0 ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        // Nothing of the parent's is cleaned up here: its temporary files are its own.
        ::_exit(status);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kRefused)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child run as another user failed");
    return result;
}

} // namespace corvel::test::OtherUser
