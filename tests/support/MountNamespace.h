#pragma once
// A mount namespace of a child process's own, where a test can mount over
// the system's files (mount a project read-only, or put a CA bundle in place)
// without reaching any other process.

#include <filesystem>

namespace corvel::test {

/// In a child process, before the code under test runs: a mount namespace of
/// its own, its mounts private to it. Where the process may not make one
/// (it is not root), it first makes a user namespace in which it is root,
/// mapped onto its own user and group. False when the system allows neither,
/// as in a container's default profile. Makes only system calls, so that it
/// is safe between fork and exec.
bool ownMountNamespace();

/// In the mount namespace of `ownMountNamespace`: `path` mounted again over
/// itself, read-only; the flags its mount already has are kept.
bool mountReadOnly(const std::filesystem::path& path);

} // namespace corvel::test
