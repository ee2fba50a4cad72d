#pragma once
// The real binary run in a fixture's project with a library loaded before it
// that makes chosen file-system calls fail, or that kills the process at its
// n-th rename or unlink; or run where the project is not wholly writable.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandFixture.h"

namespace corvel::test {

/// Which calls fail, on which paths, and the n-th of them (0: all).
struct Fault {
    std::string calls{};
    std::string path{};
    int at = 0;
    std::string appear{}; // set: no failure, this file appears after the call
    int errorNumber = 0;  // the errno of the failure; 0: EIO
    bool onward = false;  // the at-th matching call and every later one fail
};

/// The binary run in the fixture's project with `fault` injected.
ProcessResult runWithFault(const CommandFixture& f, const std::vector<std::string>& arguments,
                           const Fault& fault);

/// The binary run in the fixture's project, killed with SIGKILL just before
/// its n-th call counted by `variable` ("CORVEL_CRASH_RENAME" or
/// "CORVEL_CRASH_UNLINK").
ProcessResult runKilled(const CommandFixture& f, const std::vector<std::string>& arguments,
                        const std::string& variable, int n);

/// The binary run in the fixture's project with nothing injected.
ProcessResult runPlain(const CommandFixture& f, const std::vector<std::string>& arguments);

/// The binary run in the fixture's project as another user (test::OtherUser),
/// with the fixture's files handed to that user first; exit code
/// `kChildRefused` when it cannot be had.
ProcessResult runAsOtherUser(const CommandFixture& f, const std::vector<std::string>& arguments);

/// The binary run as the test's user (or as root of a user namespace of its
/// own) in a mount namespace of its own where the project is mounted
/// read-only, which binds root as well; exit code `kChildRefused` when the
/// system does not allow one.
ProcessResult runInReadOnlyProject(const CommandFixture& f, const std::vector<std::string>& arguments);

/// What every run of the binary gets: a cache and a home of the test's own.
std::map<std::string, std::string> runEnvironment(const CommandFixture& f);

/// The variables that load `library` (CORVEL_FAULT_PRELOAD or
/// CORVEL_CRASH_PRELOAD) into the binary.
std::map<std::string, std::string> preloadVariables(const CommandFixture& f, const char* library);

/// The fixture's project replaced by a copy of `from` (links copied as links).
void replaceProject(const CommandFixture& f, const std::filesystem::path& from);

/// The project as `arguments` leave it when nothing stops them, run from a
/// fresh copy of `pristine`.
std::map<std::string, std::string> finishedFrom(const CommandFixture& f,
                                                const std::filesystem::path& pristine,
                                                const std::vector<std::string>& arguments);

} // namespace corvel::test
