#pragma once
// Whether the process may move an entry into or out of a folder, found by
// looking only: nothing is written and no symbolic link at the end is followed.

#include <filesystem>
#include <optional>
#include <system_error>

namespace corvel::FolderAccess {

/// Why the process may not add or remove an entry of the directory `folder`:
/// EACCES without write and search permission on it for the process's
/// effective ids, EPERM for an immutable folder, EROFS on a file system
/// mounted read-only (which binds root as well); none when it may. Throws
/// std::filesystem::filesystem_error when the look itself fails.
std::optional<std::error_code> refusal(const std::filesystem::path& folder);

/// The folder that a move into `folder` writes in: `folder` itself when it is
/// there, else the nearest folder above it that is, where the missing ones are
/// made. None when what stands there first is no folder: the move itself
/// fails then and says why. Throws as `FileKind::entryKind` does.
std::optional<std::filesystem::path> writtenFor(const std::filesystem::path& folder);

} // namespace corvel::FolderAccess
