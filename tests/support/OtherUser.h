#pragma once
// Another user, for tests that need file modes to bind. A test that runs as
// root (as CI does), for which they do not, hands its files to the user
// nobody and runs the code under test as that user; a test that is not root
// is bound by them already and needs neither.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvel::test::OtherUser {

/// The user and group that a test running as root hands its files to: nobody.
inline constexpr uid_t kId = 65534;

/// Gives `directory` and everything below it to the other user, when the test
/// runs as root. False when that user could not reach it: a folder above it
/// that others may not search.
bool handOver(const std::filesystem::path& directory);

/// Takes write permission on `folder` from everyone: it binds the other user
/// (and a test that is not root), not root itself.
void writeProtect(const std::filesystem::path& folder);

/// In a child process, before the code under test runs: takes the other
/// user's ids when the test runs as root. False when the system refuses.
bool become();

/// `work` run in a child process as the other user, and what it returned;
/// none when the child could not become that user. Throws when the child
/// ends in any other way than by returning.
std::optional<std::string> run(const std::function<std::string()>& work);

} // namespace corvel::test::OtherUser
