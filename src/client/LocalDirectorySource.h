#pragma once
// A registry laid out in a directory on disk.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/FileDescriptor.h"
#include "client/RegistrySource.h"

namespace corvel {

class LocalDirectorySource : public RegistrySource {
  public:
    /// Stores `root` made absolute, standardised, then with every symbolic
    /// link of its existing part resolved. The directory need not exist; a
    /// component that cannot be looked at throws the error of `resolvedPath`.
    explicit LocalDirectorySource(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    /// "file://" and the root's path, as it is written (no percent-encoding).
    std::string identity() const override;

    /// The bytes of the registry file at `path`. A symbolic link is followed
    /// only while it stays inside the root. Errors: the path's `RegistryError`;
    /// `CLIError` "unsafe_path" (7) when the file lies outside the root,
    /// "not_found" (6) for nothing or a directory, "too_large" (7) for more
    /// than `limit` bytes, "unreadable" (1) with the system's message when it,
    /// or a component or link on the way, cannot be looked at or read.
    std::string fetch(const std::string& path, int64_t limit) override;

  private:
    std::filesystem::path root_;
    /// The root held open since construction, for lookups below it; empty
    /// when it could not be opened then.
    std::shared_ptr<const FileDescriptor> rootHandle_;
};

} // namespace corvel
