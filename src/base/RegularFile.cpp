/*
 * Reads regular files through one 64 KiB stack buffer. open uses O_NONBLOCK so that a FIFO or a
 * device never stalls the open, then checks fstat and refuses anything that is not regular; the
 * read overloads and readPieces repeat that check on the status they are given before reading any
 * byte. Failures are thrown as std::filesystem::filesystem_error, carrying either errno or the
 * notRegularFile code.
 */
#include "base/RegularFile.h"

#include <algorithm>
#include <array>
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
    // Only notRegularFile makes codes in this category, always with value 1, so the message
    // ignores its argument.
    std::string message(int) const override { return "not a regular file"; }
};

[[noreturn]] void fail(const std::filesystem::path& path, std::error_code code) {
    throw std::filesystem::filesystem_error("read", path, code);
}

[[noreturn]] void failWithErrno(const std::filesystem::path& path) {
    fail(path, std::error_code(errno, std::generic_category()));
}

// Reads until the end or `most` bytes, whichever comes first, handing each
// piece to `consume`; the pieces come from one buffer of 64 KiB.
template <typename Consume>
void readUpTo(int file, const std::filesystem::path& path, uint64_t most, Consume&& consume) {
    std::array<char, 65536> buffer;
    uint64_t done = 0;
    while (done < most) {
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), most - done));
        const ssize_t got = ::read(file, buffer.data(), want);
        // On EINTR the same read is retried; any other error throws with the errno that read left.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno(path);
        }
        // A zero return marks the end of the file, so a file that shrank after fstat simply yields
        // fewer bytes.
        if (got == 0)
            break;
        done += static_cast<uint64_t>(got);
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

} // namespace

std::error_code notRegularFile() {
    static const NotRegularCategory category;
    return std::error_code(1, category);
}

FileDescriptor open(const std::filesystem::path& path, FinalLink finalLink, struct stat& status) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (finalLink == FinalLink::refuse)
        flags |= O_NOFOLLOW;
    FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd)
        failWithErrno(path);
    if (::fstat(fd.get(), &status) != 0)
        failWithErrno(path);
    if (!S_ISREG(status.st_mode))
        fail(path, notRegularFile());
    return fd;
}

namespace {

// The bytes of an open regular file of `size` bytes (as fstat saw it), up to
// one past `limit`.
std::string readOpen(int file, uint64_t size, const std::filesystem::path& path,
                     std::optional<int64_t> limit) {
    // The most bytes to read: everything, or one past the limit.
    uint64_t most = std::numeric_limits<uint64_t>::max();
    // A limit of 10 gives most = 11: reading one byte past the limit lets the caller see that the
    // file is larger; a negative limit reads nothing.
    if (limit)
        most = *limit < 0 ? 0 : static_cast<uint64_t>(*limit) + 1;

    std::string bytes;
    // The reserve takes the fstat size capped by most, so a file that keeps its size needs one
    // allocation; bytes added after fstat are still appended.
    bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(size, most)));
    readUpTo(file, path, most, [&bytes](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

} // namespace

std::string read(const std::filesystem::path& path, FinalLink finalLink, std::optional<int64_t> limit) {
    struct stat status {};
    const FileDescriptor fd = open(path, finalLink, status);
    return read(fd.get(), status, path, limit);
}

void readPieces(int file, const struct stat& status, const std::filesystem::path& path,
                const std::function<void(std::string_view)>& consume) {
    if (!S_ISREG(status.st_mode))
        fail(path, notRegularFile());
    readUpTo(file, path, std::numeric_limits<uint64_t>::max(), consume);
}

std::string read(int file, const struct stat& info, const std::filesystem::path& path,
                 std::optional<int64_t> limit) {
    if (!S_ISREG(info.st_mode))
        fail(path, notRegularFile());
    // A negative st_size is taken as 0; the size is used only to reserve space.
    return readOpen(file, info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0, path, limit);
}

} // namespace corvel::RegularFile
