/*
 * Wraps RegularFile::read with policies for absence and size. unlessAbsent turns a filesystem
 * error that FailedLook classifies as absence into none and rethrows every other one.
 * readIfReadable swallows every filesystem error, and readDocument adds a size check that reports
 * the size from sizeOnDisk.
 */
#include "registry/StoredFile.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "registry/RegistryError.h"

namespace corvel::StoredFile {
namespace {

/// What `read` gives, or none when the read failed because nothing is at the path.
template <class Read> auto unlessAbsent(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const std::filesystem::filesystem_error& error) {
        if (FailedLook::isAbsence(error.code()))
            return std::nullopt;
        // Errors other than absence, such as missing permission or a directory, propagate.
        throw;
    }
}

} // namespace

std::optional<std::string> read(const std::filesystem::path& path, int64_t limit) {
    return unlessAbsent([&] { return RegularFile::read(path, RegularFile::FinalLink::follow, limit); });
}

std::optional<std::string> readIfReadable(const std::filesystem::path& path, int64_t limit) {
    try {
        return RegularFile::read(path, RegularFile::FinalLink::follow, limit);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

std::string readDocument(const std::filesystem::path& path, std::string_view name, int64_t limit) {
    std::string bytes = RegularFile::read(path, RegularFile::FinalLink::follow, limit);
    // With limit 1000 and a 5000-byte file, 1001 bytes are read, seen is 1001, and the error
    // reports 5000 from stat.
    const auto seen = static_cast<int64_t>(bytes.size());
    // Only limit + 1 bytes were read: the error reports the whole size.
    if (seen > limit)
        throw RegistryError::tooLarge(std::string(name), sizeOnDisk(path, seen), limit);
    return bytes;
}

std::optional<std::string> readDocumentIfPresent(const std::filesystem::path& path, std::string_view name,
                                                 int64_t limit) {
    // A tooLarge RegistryError is not a filesystem_error, so it passes through unlessAbsent.
    return unlessAbsent([&] { return readDocument(path, name, limit); });
}

int64_t sizeOnDisk(const std::filesystem::path& path, int64_t seen) {
    struct stat info {};
    // When stat fails, the bytes already read are the best size known.
    if (::stat(path.c_str(), &info) != 0)
        return seen;
    // Taking the maximum covers a file that shrank after the read: if stat reports 900 after 1001
    // bytes were read, 1001 is reported.
    return std::max<int64_t>(info.st_size, seen);
}

} // namespace corvel::StoredFile
