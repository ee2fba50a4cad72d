/*
 * Runs test code as the user and group kId, so tests can see what happens when file modes deny
 * access. A process holding CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH would bypass those modes;
 * without them, handOver, runnable and become change nothing. run forks, switches the child to
 * kId, and returns through a pipe the string that work produces. runOn first hands the directory
 * to kId, and filesystemFailure reports the error code a filesystem call raised.
 */
#include "support/OtherUser.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/FileDescriptor.h"

namespace corvel::test::OtherUser {
namespace fs = std::filesystem;

namespace {

// Exit status for a child that could not switch users, which makes run return nullopt instead of
// throwing.
constexpr int kRefused = 99;

// lchown changes a symlink itself rather than its target, so links inside the tree are handed over
// without being followed.
void give(const fs::path& path) {
    if (::lchown(path.c_str(), kId, kId) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
}

} // namespace

bool passesFileModes() {
    // Reads this process's capability sets with the raw capget call, using version 3 and its array
    // of _LINUX_CAPABILITY_U32S_3 data words.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        throw std::system_error(errno, std::generic_category(), "capget");
    const auto effective = [&](int capability) {
        return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
    };
    return effective(CAP_DAC_OVERRIDE) || effective(CAP_DAC_READ_SEARCH);
}

bool handOver(const fs::path& directory) {
    if (!passesFileModes())
        return true;
    // kId can reach `directory` only if every directory above it grants search to others.
    // Otherwise this returns false with nothing changed. The loop stops at the root, whose
    // parent_path is itself.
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

fs::path runnable(const fs::path& program, const fs::path& folder) {
    if (!passesFileModes())
        return program;
    // Copies the program into `folder` once and makes it readable and executable by everyone, so
    // the other user can run it. An existing copy is reused as it is.
    const fs::path copy = folder / program.filename();
    if (!fs::exists(copy)) {
        fs::copy_file(program, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    return copy;
}

void writeProtect(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// mode_ records the permissions before write protection, and the destructor puts them back. Errors
// there are ignored so the destructor does not throw.
WriteProtected::WriteProtected(fs::path folder)
    : folder_(std::move(folder)), mode_(fs::status(folder_).permissions()) {
    writeProtect(folder_);
}

WriteProtected::~WriteProtected() {
    std::error_code ignored;
    fs::permissions(folder_, mode_, fs::perm_options::replace, ignored);
}

bool become() {
    if (!passesFileModes())
        return true;
    // Drops supplementary groups and the group before the user, because after setuid leaves root,
    // setgid would be refused.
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
        // 0 when writeAll returned 0 for the output, 1 otherwise, and 2 when work threw; any
        // nonzero status makes the parent throw.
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
    // Reads until end of file, which comes once the child exits and its write end closes; EINTR
    // retries the read.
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

std::optional<std::string> runOn(const fs::path& directory, const std::function<std::string()>& work) {
    if (!handOver(directory))
        return std::nullopt;
    return run(work);
}

// The child writes "0" on success, the error code value of a filesystem_error, or "-1" for any
// other exception, and the parent parses it back with stoi. nullopt means the check could not run
// as the other user.
std::optional<int> filesystemFailure(const fs::path& directory, const std::function<void()>& look) {
    const std::optional<std::string> failure = runOn(directory, [&] {
        try {
            look();
            return std::string("0");
        } catch (const fs::filesystem_error& error) {
            return std::to_string(error.code().value());
        } catch (...) {
            return std::string("-1");
        }
    });
    if (!failure)
        return std::nullopt;
    return std::stoi(*failure);
}

} // namespace corvel::test::OtherUser
