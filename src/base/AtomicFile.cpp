#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "base/FailedLook.h"
#include "base/FileDescriptor.h"
#include "base/RegularFile.h"

namespace corvel::AtomicFile {
namespace {

[[noreturn]] void fail(const char* operation, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(operation, path, std::error_code(error, std::generic_category()));
}

// The umask as the kernel reports it, read without changing it.
std::optional<mode_t> reportedUmask() {
    try {
        const std::string status =
            RegularFile::read("/proc/self/status", RegularFile::FinalLink::follow, 65536);
        const auto at = status.find("\nUmask:");
        if (at == std::string::npos)
            return std::nullopt;
        const char* p = status.c_str() + at + 7;
        while (*p == ' ' || *p == '\t')
            ++p;
        mode_t mask = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '7' && digits < 4; ++p, ++digits)
            mask = static_cast<mode_t>(mask * 8 + (*p - '0'));
        if (digits == 0)
            return std::nullopt;
        return mask & 0777;
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<SyncFailure> syncDirectory(const std::filesystem::path& directory,
                                         RegularFile::FinalLink finalLink,
                                         std::initializer_list<int> unsupported) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (finalLink == RegularFile::FinalLink::refuse)
        flags |= O_NOFOLLOW;
    FileDescriptor fd(::open(directory.c_str(), flags));
    if (!fd)
        return SyncFailure{SyncFailure::Step::open, errno};
    if (::fsync(fd.get()) == 0)
        return std::nullopt;
    const int error = errno;
    if (std::find(unsupported.begin(), unsupported.end(), error) != unsupported.end())
        return std::nullopt;
    return SyncFailure{SyncFailure::Step::flush, error};
}

mode_t newFileMode() {
    if (const auto mask = reportedUmask())
        return 0666 & ~*mask;
    // Without /proc the umask can only be read by setting it; the program
    // creates no file on another thread, so restoring it at once is safe.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

Aside::Aside(std::filesystem::path path, std::string temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {}

Aside::Aside(Aside&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, std::string())) {}

Aside::~Aside() {
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

void Aside::moveIn() {
    if (temporary_.empty())
        fail("rename", path_, ENOENT);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        fail("rename", path_, errno);
    temporary_.clear();
}

Aside writeAside(const std::filesystem::path& path, std::string_view bytes, Flush flush,
                 std::optional<mode_t> given) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        fail("write", path, EISDIR);
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";

    // The file replaced keeps its mode: a look at it that fails stops the
    // write, rather than give its contents the mode of a new file.
    mode_t mode = 0;
    struct stat existing {};
    if (given)
        mode = *given;
    else if (::lstat(path.c_str(), &existing) == 0)
        mode = S_ISREG(existing.st_mode) ? existing.st_mode & 0777 : newFileMode();
    else if (FailedLook::isAbsence(errno))
        mode = newFileMode();
    else
        fail("look at", path, errno);

    // A short name keeps the temporary name within the file system's limit.
    std::string temporaryName(".");
    temporaryName.append(name, 0, 200).append(".tmp-XXXXXX");
    std::string pattern = (directory / temporaryName).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd)
        fail("create", path, errno);
    // From here the temporary file goes with the value, on every way out.
    Aside aside(path, pattern);

    if (::fchmod(fd.get(), mode) != 0)
        fail("chmod", pattern, errno);
    if (const int error = writeAll(fd.get(), bytes))
        fail("write", pattern, error);
    if (flush == Flush::durable && ::fsync(fd.get()) != 0)
        fail("fsync", pattern, errno);
    if (fd.close() != 0)
        fail("close", pattern, errno);
    return aside;
}

void write(const std::filesystem::path& path, std::string_view bytes, Flush flush,
           std::optional<mode_t> mode) {
    writeAside(path, bytes, flush, mode).moveIn();
    if (flush == Flush::cacheOnly)
        return;
    // Some file systems cannot flush a directory; the rename stands either way.
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    if (const auto failure =
            syncDirectory(directory, RegularFile::FinalLink::follow, {EINVAL, ENOTSUP, EROFS}))
        throw NotFlushed(failure->step == SyncFailure::Step::open ? "open" : "fsync", directory,
                         std::error_code(failure->error, std::generic_category()));
}

} // namespace corvel::AtomicFile
