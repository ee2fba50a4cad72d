#pragma once
// What kind of entry a path names.

#include <filesystem>

namespace corvel::FileKind {

/// Whether `path` leads to a directory; false when nothing is there (no such
/// entry, a dangling link, or a component above that is not a directory).
/// Throws `std::filesystem::filesystem_error` when the path cannot be looked
/// at for any other reason: that says nothing about what is there.
bool isDirectory(const std::filesystem::path& path);

/// Whether the path, its links followed, leads to a directory; false also
/// when it cannot be resolved at all (a name too long, a loop of links on
/// the way), for such a path names nothing. Throws as `isDirectory` does for
/// any other failed look.
bool resolvesToDirectory(const std::filesystem::path& path);

/// `other`: anything but those and a regular file (a FIFO, a socket, a device).
enum class EntryKind { none, directory, symlink, regular, other };

/// What is at the path itself (lstat, a symbolic link not followed); `none`
/// only when nothing is there (or a component above it is no directory).
/// Throws as `isDirectory` does: a path that cannot be looked at is never
/// taken for a free one.
EntryKind entryKind(const std::filesystem::path& path);

} // namespace corvel::FileKind
