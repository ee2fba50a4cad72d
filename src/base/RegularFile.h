#pragma once
// Reading a regular file from disk without ever blocking on a FIFO or a device
// and, when asked, without reading past a byte limit.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/FileDescriptor.h"

namespace corvel::RegularFile {

enum class FinalLink {
    follow, ///< a symbolic link as the last component is followed
    refuse, ///< a symbolic link as the last component fails the open (O_NOFOLLOW)
};

/// The bytes of the regular file at `path`. Anything that is not a regular
/// file is refused without waiting for it. With a `limit`, at most `limit + 1`
/// bytes are read, so that a caller can tell a file larger than the limit even
/// when it grows after its size was looked at. Throws
/// `std::filesystem::filesystem_error`.
std::string read(const std::filesystem::path& path, FinalLink finalLink,
                 std::optional<int64_t> limit = std::nullopt);

/// The regular file at `path` opened for reading, its status (fstat) in
/// `status`. Refuses what `read` refuses, with the same errors.
FileDescriptor open(const std::filesystem::path& path, FinalLink finalLink, struct stat& status);

/// Hands the bytes of the regular file already open as `file`, whose status
/// is `status` (fstat), to `consume` piece by piece, in order, from one buffer
/// of 64 KiB: memory stays the same whatever the file's size. `path` names it
/// in errors; anything but a regular file is refused as `read` refuses it.
void readPieces(int file, const struct stat& status, const std::filesystem::path& path,
                const std::function<void(std::string_view)>& consume);

/// As `read`, for a file already open as `file` whose status is `status`
/// (fstat); `path` names it in errors.
std::string read(int file, const struct stat& status, const std::filesystem::path& path,
                 std::optional<int64_t> limit = std::nullopt);

/// The error code `read` reports for something that is not a regular file.
std::error_code notRegularFile();

} // namespace corvel::RegularFile
