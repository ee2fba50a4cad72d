#pragma once
// What kind of entry a path names, following symbolic links.

#include <filesystem>

namespace corvel::FileKind {

/// Whether `path` leads to a directory; false when nothing is there (no such
/// entry, a dangling link, or a component above that is not a directory).
/// Throws `std::filesystem::filesystem_error` when the path cannot be looked
/// at for any other reason: that says nothing about what is there.
bool isDirectory(const std::filesystem::path& path);

} // namespace corvel::FileKind
