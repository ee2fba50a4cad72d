// Reading corvel.lock.json from disk. A missing file, or a directory standing
// where the file belongs, is the empty lock. A file that exists but cannot be
// read is either the empty lock (commands that only look) or an error
// (commands that would write a new lock over it and lose what it records).

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "cli/Project.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryError.h"
#include "registry/RegistryJSON.h"
#include "registry/RegularFile.h"

namespace corvel {
namespace {

bool isAbsent(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

bool isDirectory(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// The size the file has on disk, at least `seen`.
int64_t sizeOnDisk(const std::filesystem::path& file, std::size_t seen) {
    struct stat info {};
    const int64_t read = static_cast<int64_t>(seen);
    return ::stat(file.c_str(), &info) == 0 ? std::max<int64_t>(info.st_size, read) : read;
}

} // namespace

ProjectLock ProjectLock::load(const std::filesystem::path& file, const std::string& registry,
                              UnreadableLock unreadable) {
    std::string bytes;
    try {
        // Reads at most one byte past the limit.
        bytes = RegularFile::read(file, RegularFile::FinalLink::follow, maximumBytes);
    } catch (const std::filesystem::filesystem_error& error) {
        if (isAbsent(error.code()) || isDirectory(file) || unreadable == UnreadableLock::empty)
            return ProjectLock(registry, {}, {});
        throw;
    }
    // A larger file is reported with its whole size, as if it had been read whole.
    if (static_cast<int64_t>(bytes.size()) > maximumBytes)
        throw RegistryError::tooLarge(std::string(fileName), sizeOnDisk(file, bytes.size()), maximumBytes);
    ProjectLock lock = RegistryJSON::decode<ProjectLock>(bytes, fileName, maximumBytes);
    lock.validate();
    return lock;
}

ProjectLock Project::loadLock(const std::string& registry, UnreadableLock unreadable) const {
    return ProjectLock::load(lockURL(), registry, unreadable);
}

} // namespace corvel
