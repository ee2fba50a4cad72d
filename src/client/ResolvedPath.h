#pragma once
// Symbolic-link resolution of a path that may not exist in full.

#include <filesystem>

namespace corvel {

/// `path` made absolute and free of "." and ".." components, with every
/// symbolic link of its existing part resolved, a dangling one included; the
/// part from the first missing component on is kept as written. A chain of
/// too many links is left unresolved.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

} // namespace corvel
