#pragma once
// Keeps two mutating commands off one project: an exclusive advisory lock
// (flock) on the project root directory itself, so no file is created. A
// command takes it before it recovers leftovers and keeps it until its
// transaction has ended; a second command waits for it.

#include <memory>

#include "base/FileDescriptor.h"
#include "cli/Cancellation.h"
#include "cli/Project.h"

namespace corvel {

class ProjectDirectoryLock {
  public:
    /// Waits until no other holder is left, trying again every few tens of
    /// milliseconds. Throws `Cancelled` when cancellation is requested while it
    /// waits, and std::filesystem::filesystem_error when the root cannot be opened.
    static ProjectDirectoryLock acquire(const Project& project,
                                        const std::shared_ptr<const CancellationToken>& cancellation);

    /// Held until the value goes away.
    ProjectDirectoryLock(ProjectDirectoryLock&&) noexcept = default;
    ProjectDirectoryLock& operator=(ProjectDirectoryLock&&) noexcept = default;

  private:
    explicit ProjectDirectoryLock(FileDescriptor root) : root_(std::move(root)) {}
    FileDescriptor root_;
};

} // namespace corvel
