#pragma once
// Replacing a file whole: a reader sees either the old or the new contents,
// never a mixture, and the new contents are on disk when the call returns.

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace corvel::AtomicFile {

/// Writes `bytes` to a temporary file in the same directory, gives it the mode
/// of the file it replaces (or, for a new file, the mode a newly created file
/// gets under the process's umask), flushes it to disk, renames it over `path`
/// and flushes the directory. A symbolic link at `path` is replaced, never
/// written through. On failure the temporary file is removed and `path` is
/// unchanged. Throws `std::filesystem::filesystem_error`.
void write(const std::filesystem::path& path, std::string_view bytes);

/// The permission bits a newly created file gets: 0666 without the umask.
mode_t newFileMode();

} // namespace corvel::AtomicFile
