#pragma once
// A look at a path (stat, open, list, read a link) that failed: only "no such
// file" says that nothing is there. Every other failure says nothing about
// what is there, and is an error of its own.

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace corvel::FailedLook {

/// Whether a look that failed with the errno value `error` found nothing at
/// the path: no entry of that name (ENOENT), or a component above it that is
/// not a directory (ENOTDIR).
inline bool isAbsence(int error) noexcept {
    return error == ENOENT || error == ENOTDIR;
}

/// Whether a look that follows the whole path, every link on the way and at
/// the end (stat, an open without O_NOFOLLOW), and failed with the errno
/// value `error` found nothing there: as `isAbsence`, and also a path that
/// cannot be resolved at all, for a name too long (ENAMETOOLONG) or a loop of
/// symbolic links (ELOOP) on the way. Not for a look that stops at a link:
/// there ELOOP says that a link is there.
inline bool isAbsenceAlongPath(int error) noexcept {
    return isAbsence(error) || error == ENAMETOOLONG || error == ELOOP;
}

/// As `isAbsence`, for the code of a `std::filesystem::filesystem_error`.
inline bool isAbsence(const std::error_code& code) noexcept {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

/// The error of a look at `path` that failed with the errno value `error`.
inline std::filesystem::filesystem_error error(const char* what, const std::filesystem::path& path,
                                               int error) {
    return std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace corvel::FailedLook
