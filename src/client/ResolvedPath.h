#pragma once
// Symbolic-link resolution of a path that may not exist in full.

#include <filesystem>
#include <optional>

namespace corvel {

/// `path` made absolute against the current directory and standardised by text.
std::filesystem::path absoluteStandardisedPath(const std::filesystem::path& path);

/// `path` made absolute and free of "." and ".." components, with every
/// symbolic link of its existing part resolved, a dangling one included; the
/// part from the first missing component on is kept as written. None when
/// the links go round in a loop (more links than the kernel would follow).
/// Throws `std::filesystem::filesystem_error` when a component or a link
/// cannot be looked at for another reason than that nothing is there.
std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& path);

} // namespace corvel
