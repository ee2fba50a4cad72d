#pragma once
// The textual standardisation of a file-system path.

#include <filesystem>

namespace corvel {

/// The path with "." and ".." components removed by text (no symbolic link is
/// looked at) and without a trailing "/", except for "/" itself.
std::filesystem::path standardisedPath(const std::filesystem::path& path);

} // namespace corvel
