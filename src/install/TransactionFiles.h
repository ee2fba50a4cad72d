#pragma once
// The file-system steps of a file transaction, each one system call or a short
// fixed sequence, none of them following a symbolic link at the last
// component. Failures are thrown as std::filesystem::filesystem_error unless
// the function says otherwise.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::TransactionFiles {

/// Creates one directory. True when it was created, false when a real
/// directory is already there; anything else there is an error.
bool makeDirectory(const std::filesystem::path& path);

/// Writes a file that must not exist yet, whole, and starts writing its data to
/// disk without waiting; `flushFile` waits for it.
void writeNewFile(const std::filesystem::path& path, std::string_view bytes);

/// Flushes the data of a regular file (not a link) to disk.
void flushFile(const std::filesystem::path& path);

/// Creates `directory` and every missing directory above it, and adds the
/// parent of each directory it creates to `changed` (unless listed already).
void makeDirectories(const std::filesystem::path& directory, std::vector<std::filesystem::path>& changed);

/// Renames `from` to `to`; fails when anything exists at `to`, never replaces it.
void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

/// Flushes a directory's entries to disk. A file system that cannot sync a
/// directory is not an error.
void syncDirectory(const std::filesystem::path& path);

/// The same, ignoring every failure.
void trySyncDirectory(const std::filesystem::path& path) noexcept;

/// A fresh random (version 4) UUID in upper-case 8-4-4-4-12 form.
std::string randomUUID();

} // namespace corvel::TransactionFiles
