#pragma once
// Opening a file below a directory that is already open, in one lookup that
// can never leave that directory (openat2 with RESOLVE_BENEATH): no component
// is looked at one by one. Any failure, the kernel lacking openat2 included,
// gives an empty descriptor, and the caller then takes its own step-by-step
// walk, which also tells the reasons of a failure apart.

#include <string>

#include "base/FileDescriptor.h"

namespace corvel::OpenBeneath {

enum class Links {
    follow, ///< symbolic links are followed as long as they stay below the directory
    refuse, ///< any symbolic link on the way, the last component included, fails the open
};

/// A directory held open for lookups below it (O_PATH); empty when it cannot be opened.
FileDescriptor directory(const std::string& path);

/// `path` (relative, components joined by "/") opened read-only below the
/// open directory `directory`, without blocking on a FIFO or a device.
FileDescriptor open(const FileDescriptor& directory, const std::string& path, Links links);

} // namespace corvel::OpenBeneath
