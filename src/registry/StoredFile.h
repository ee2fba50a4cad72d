#pragma once
// Reading what a directory already holds, bounded, telling "nothing there"
// apart from "there, but unreadable".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::StoredFile {

/// The bytes of the file at `path`, at most `limit` + 1 of them (so a longer
/// file shows as longer than the limit); none when nothing exists at `path`
/// (no entry, or a parent that is not a directory). Throws
/// std::filesystem::filesystem_error when something is there that cannot be
/// read (a directory, a file without permission, a FIFO).
std::optional<std::string> read(const std::filesystem::path& path, int64_t limit);

/// As `read`, but anything that cannot be read gives none: only for a look
/// whose outcome is advice and never lets anything go ahead.
std::optional<std::string> readIfReadable(const std::filesystem::path& path, int64_t limit);

/// The bytes of the document at `path`, which may hold at most `limit` bytes;
/// no more than `limit` + 1 are read. A larger file throws
/// RegistryError::tooLarge naming it `name`, with its size on disk. Throws
/// std::filesystem::filesystem_error when the file cannot be read, missing
/// included.
std::string readDocument(const std::filesystem::path& path, std::string_view name, int64_t limit);

/// As `readDocument`, but none when nothing exists at `path`, as for `read`.
std::optional<std::string> readDocumentIfPresent(const std::filesystem::path& path, std::string_view name,
                                                 int64_t limit);

/// The size of the file on disk, or `seen` when that is larger or the size
/// cannot be had: the size to report for a file found larger than a limit
/// after reading `seen` bytes of it.
int64_t sizeOnDisk(const std::filesystem::path& path, int64_t seen);

} // namespace corvel::StoredFile
