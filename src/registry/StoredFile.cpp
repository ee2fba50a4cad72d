#include "registry/StoredFile.h"

#include <algorithm>
#include <sys/stat.h>

#include "registry/RegularFile.h"

namespace corvel::StoredFile {

std::optional<std::string> read(const std::filesystem::path& path, int64_t limit) {
    // Throws for anything but "exists" and "does not exist".
    if (!std::filesystem::exists(path))
        return std::nullopt;
    return RegularFile::read(path, RegularFile::FinalLink::follow, limit);
}

std::optional<std::string> readIfReadable(const std::filesystem::path& path, int64_t limit) {
    try {
        return RegularFile::read(path, RegularFile::FinalLink::follow, limit);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

int64_t sizeOnDisk(const std::filesystem::path& path, int64_t seen) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return seen;
    return std::max<int64_t>(info.st_size, seen);
}

} // namespace corvel::StoredFile
