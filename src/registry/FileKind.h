#pragma once
// What kind of entry a path names.

#include <filesystem>

namespace corvel::FileKind {

/// Whether `path` leads to a directory; false when nothing is there (no such
/// entry, a dangling link, or a component above that is not a directory).
/// Throws `std::filesystem::filesystem_error` when the path cannot be looked
/// at for any other reason: that says nothing about what is there.
bool isDirectory(const std::filesystem::path& path);

/// Whether anything is at `path` itself, a symbolic link (dangling or not)
/// included; false only when nothing is there. Throws as `isDirectory` does.
bool isPresent(const std::filesystem::path& path);

} // namespace corvel::FileKind
