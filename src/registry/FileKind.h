#pragma once
// What kind of entry a path names, following symbolic links.

#include <filesystem>

namespace corvel::FileKind {

/// Whether `path` leads to a directory; false when nothing can be looked at there.
bool isDirectory(const std::filesystem::path& path);

} // namespace corvel::FileKind
