#pragma once
// The application project one command works on: its root directory, the two
// project files at the root, and the one place where a project-relative path
// becomes a file location.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/FileDescriptor.h"
#include "base/JSONValue.h"
#include "cli/CLIError.h"
#include "cli/ProjectConfig.h"
#include "cli/ProjectLock.h"

namespace corvel {

class Project {
  public:
    /// Stores `root` standardised: "." and ".." components removed by text,
    /// symbolic links left as they are, no trailing "/".
    explicit Project(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    /// root/corvel.json
    std::filesystem::path configURL() const;
    /// root/corvel.lock.json
    std::filesystem::path lockURL() const;

    /// The location of a project-relative path under the root. Throws the
    /// path's `RegistryError` when it breaks a safe-path rule, and a `CLIError`
    /// (exit 7) when a component below the root, the last one included, is a
    /// symbolic link. Components that do not exist yet are fine; one that
    /// cannot be looked at for any other reason throws a
    /// `std::filesystem::filesystem_error` naming it.
    std::filesystem::path url(const std::string& path) const;

    /// The bytes of the file at a project-relative path, or none when nothing
    /// is there. Errors of `url`; a `CLIError` (exit 7) when a directory stands
    /// at the path; a `std::filesystem::filesystem_error` when the file cannot
    /// be looked at or read, also when it is not a regular file.
    std::optional<std::string> read(const std::string& path) const;

    /// The root directory held open, for reading many files with `read`;
    /// empty when it cannot be opened.
    FileDescriptor openRoot() const;
    /// As `read`, with each path looked up from the open `root` in one step
    /// that refuses any symbolic link (the component walk of `url` is taken
    /// only when that step fails, and decides as `read` does).
    std::optional<std::string> read(const std::string& path, const FileDescriptor& root) const;

    /// A project file opened for reading: its descriptor, its status (fstat)
    /// and its location.
    struct OpenFile {
        FileDescriptor file;
        struct stat status {};
        std::filesystem::path location;
    };
    /// The file at a project-relative path opened as `read(path, root)` finds
    /// it, for a caller that reads it its own way; none when nothing is there.
    /// The errors of `read`; a file that is not a regular one may be refused
    /// here or only when it is read.
    std::optional<OpenFile> open(const std::string& path, const FileDescriptor& root) const;

    /// Errors of `url`, and the `CLIError` of `directoryInTheWay` when a
    /// directory stands at the path: a command checks so before it plans to
    /// write there, since the transaction would move the directory away whole.
    /// A path that cannot be looked at throws a `std::filesystem::filesystem_error`:
    /// only nothing there, or something that is no directory, passes.
    void refuseDirectory(const std::string& path) const;

    /// "unsafe_path" (exit 7): `Unsafe path "<path>": a directory is in the way.`
    static CLIError directoryInTheWay(const std::string& path);

    /// A project file at the root (corvel.json, corvel.lock.json) that is there
    /// but could not be read with the error `code`: `directoryInTheWay` for a
    /// directory, else "unreadable" (exit 1) with the system's message.
    static CLIError unreadableFile(const std::filesystem::path& file, std::error_code code);

    /// corvel.json read and checked. Throws "not_initialized" (exit 6) when
    /// nothing is there; when something is there that cannot be read,
    /// "unsafe_path" (exit 7) for a directory and "unreadable" (exit 1), with
    /// the system's message, for anything else; then the reading errors of the
    /// document, and the first rule the configuration breaks.
    ProjectConfig loadConfig() const;

    /// Writes the canonical JSON form of a document whole and atomically; the
    /// path is not checked.
    void save(const JSONValue& value, const std::filesystem::path& file) const;

    /// `ProjectLock::load` of the lock at `lockURL`: the empty lock for `registry` only when
    /// nothing is there.
    ProjectLock loadLock(const std::string& registry) const;

  private:
    std::filesystem::path root_;
};

} // namespace corvel
