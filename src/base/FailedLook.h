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
