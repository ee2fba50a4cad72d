#pragma once
// Comparing installed files with the checksums the lock recorded for them.
// Files are hashed as they are read, so a file of any size costs one small
// buffer, never its whole content.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/FileDescriptor.h"
#include "cli/Project.h"
#include "cli/ProjectLock.h"

namespace corvel::InstalledFiles {

/// A file the lock records: its project-relative path, checksum and size
/// (the size only tells how much work there is).
struct Recorded {
    const std::string& path;
    const std::string& sha256;
    int64_t bytes = 0;
};

struct Found {
    enum class State { missing, identical, modified };
    State state = State::missing;
    /// Where the file is; empty when it is missing.
    std::filesystem::path location;
    /// The file itself, still open, when `check` was asked to keep it.
    FileDescriptor file;
    struct stat status {};
};

/// Whether `check` closes the file it looked at or keeps it open in `Found`.
enum class Keep { nothing, openFile };

/// Every file of every locked component: components in lock order, each
/// one's files in their order. The records refer into `lock`.
std::vector<Recorded> componentFiles(const ProjectLock& lock);

/// One recorded file looked at below `root`, the project's open root
/// (`Project::openRoot`), and hashed as it is read: nothing there is missing.
/// Throws the errors of `Project::read` (an unsafe path, a symbolic link on
/// the way, a directory in the way, a file that cannot be read).
Found check(const Project& project, const FileDescriptor& root, const Recorded& file,
            Keep keep = Keep::nothing);

/// The whole content of a file that `check` kept open, read from its start
/// through that descriptor: the same file that was hashed, never looked up
/// again by its path.
std::string readKept(const Found& found);

/// Every file looked at, on several threads when there is much to hash, the results in
/// the order of `files`. When files fail, the error thrown is the one of the
/// first failing file in that order, as if they had been looked at one by one.
std::vector<Found> checkAll(const Project& project, std::span<const Recorded> files);

} // namespace corvel::InstalledFiles
