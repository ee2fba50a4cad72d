#pragma once
// SHA-256 checksums of registry files: the lower-case hexadecimal checksum
// text, the content digest that binds a manifest's file list, and the check of
// one file against its record (size first, then checksum).

#include "registry/ManifestFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace corvel::RegistryHash {

/// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256(std::string_view bytes);

/// SHA-256 of the regular file at `path`, read piece by piece so that memory
/// stays small whatever the file's size; a symbolic link as the last component
/// is refused. Throws std::filesystem::filesystem_error as RegularFile::read.
std::string sha256OfFile(const std::filesystem::path& path);

/// As `sha256OfFile`, for a file already open as `file` whose status is
/// `status` (fstat); `path` names it in errors.
std::string sha256OfFile(int file, const struct stat& status, const std::filesystem::path& path);

/// True for exactly 64 characters of 0-9 and a-f (upper case refused).
bool isSHA256(std::string_view text);

/// SHA-256 of "path TAB sha256 LF" per record, the records stably sorted by
/// path; sizes take no part. No records hash zero bytes.
std::string contentDigest(std::span<const ManifestFile> files);

/// Throws RegistryError::sizeMismatch when the size differs from the record,
/// else RegistryError::hashMismatch when the checksum text differs.
void verify(std::string_view bytes, const ManifestFile& record);

/// The first half of `verify`: RegistryError::sizeMismatch when the size
/// differs from the record. For bytes whose checksum is already known to be
/// the record's.
void verifySize(std::string_view bytes, const ManifestFile& record);

} // namespace corvel::RegistryHash
