#pragma once
// Reading what a directory already holds, bounded, telling "nothing there"
// apart from "there, but unreadable".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvel::StoredFile {

/// The bytes of the file at `path`, at most `limit` + 1 of them (so a longer
/// file shows as longer than the limit); none when nothing exists at `path`.
/// Throws std::filesystem::filesystem_error when something is there that
/// cannot be read (a directory, a file without permission, a dangling parent).
std::optional<std::string> read(const std::filesystem::path& path, int64_t limit);

/// As `read`, but anything that cannot be read gives none.
std::optional<std::string> readIfReadable(const std::filesystem::path& path, int64_t limit);

/// The size of the file on disk, or `seen` when that is larger or the size
/// cannot be had: the size to report for a file `read` found too large.
int64_t sizeOnDisk(const std::filesystem::path& path, int64_t seen);

} // namespace corvel::StoredFile
