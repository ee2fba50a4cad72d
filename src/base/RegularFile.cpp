#include "base/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileDescriptor.h"

namespace corvel::RegularFile {
namespace {

class NotRegularCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "corvel.file"; }
    std::string message(int) const override { return "not a regular file"; }
};

[[noreturn]] void fail(const std::filesystem::path& path, std::error_code code) {
    throw std::filesystem::filesystem_error("read", path, code);
}

[[noreturn]] void failWithErrno(const std::filesystem::path& path) {
    fail(path, std::error_code(errno, std::generic_category()));
}

} // namespace

std::error_code notRegularFile() {
    static const NotRegularCategory category;
    return std::error_code(1, category);
}

std::string read(const std::filesystem::path& path, FinalLink finalLink, std::optional<int64_t> limit) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (finalLink == FinalLink::refuse) flags |= O_NOFOLLOW;
    FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd) failWithErrno(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) failWithErrno(path);
    return read(fd.get(), info, path, limit);
}

std::string read(int file, const struct stat& info, const std::filesystem::path& path,
                 std::optional<int64_t> limit) {
    if (!S_ISREG(info.st_mode)) fail(path, notRegularFile());

    // The most bytes to read: everything, or one past the limit.
    uint64_t most = std::numeric_limits<uint64_t>::max();
    if (limit) most = *limit < 0 ? 0 : static_cast<uint64_t>(*limit) + 1;

    std::string bytes;
    const uint64_t expected = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(expected, most)));
    char buffer[65536];
    while (bytes.size() < most) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, most - bytes.size()));
        const ssize_t got = ::read(file, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            failWithErrno(path);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace corvel::RegularFile
