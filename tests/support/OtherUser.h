#pragma once
// Another user, for tests that need file modes to bind. A test whose process
// passes file modes (root, with the capabilities that let it), as CI's does,
// hands its files to the user nobody and runs the code under test as that
// user; a process that file modes bind already (a regular user, or root
// without those capabilities) needs neither, and runs the code itself.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvel::test::OtherUser {

/// The user and group that a test running as root hands its files to: nobody.
inline constexpr uid_t kId = 65534;

/// Whether file modes fail to bind this process: it may read, write or
/// search past them. Only then is the other user needed.
bool passesFileModes();

/// Gives `directory` and everything below it to the other user, when the
/// process passes file modes. False when that user could not reach it: a
/// folder above it that others may not search.
bool handOver(const std::filesystem::path& directory);

/// A copy of `program` in `folder` that anyone may run, when the process
/// passes file modes: the other user may not reach the build tree (a clone
/// made with umask 027, or in a home folder of mode 0700). Else `program`.
std::filesystem::path runnable(const std::filesystem::path& program, const std::filesystem::path& folder);

/// Takes write permission on `folder` from everyone: it binds the other user
/// (and a process that file modes bind), not root itself.
void writeProtect(const std::filesystem::path& folder);

/// Write permission taken from a folder for as long as the value lives; the
/// folder's own mode is given back before anything else can remove it.
class WriteProtected {
  public:
    explicit WriteProtected(std::filesystem::path folder);
    ~WriteProtected();
    WriteProtected(const WriteProtected&) = delete;
    WriteProtected& operator=(const WriteProtected&) = delete;

  private:
    std::filesystem::path folder_;
    std::filesystem::perms mode_;
};

/// In a child process, before the code under test runs: takes the other
/// user's ids when the process passes file modes. False when the system
/// refuses.
bool become();

/// `work` run in a child process as the other user, and what it returned;
/// none when the child could not become that user. Throws when the child
/// ends in any other way than by returning.
std::optional<std::string> run(const std::function<std::string()>& work);

/// `work` run as the other user on `directory`, which is handed over first;
/// none when that user cannot be had or cannot reach it.
std::optional<std::string> runOn(const std::filesystem::path& directory,
                                 const std::function<std::string()>& work);

/// The errno value of the filesystem_error that `look` throws when run as the
/// other user on `directory` (handed over first); 0 when it returns, -1 when
/// it throws anything else; none when that user cannot be had.
std::optional<int> filesystemFailure(const std::filesystem::path& directory,
                                     const std::function<void()>& look);

} // namespace corvel::test::OtherUser
