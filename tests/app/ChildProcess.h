#pragma once
// The built corvel binary as a child process with its own environment, which
// a test can signal while it runs.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/Subprocess.h"

namespace corvel::test {

/// The exit status of a child whose `inChild` returned false.
inline constexpr int kChildRefused = 99;

class ChildProcess {
  public:
    /// Starts `program` in `directory` with the test's environment plus
    /// `environment`, standard input closed and both outputs captured in files
    /// under `scratch`. `inChild`, when given, runs in the child before the
    /// program starts; when it returns false the child exits with status
    /// `kChildRefused`.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& directory,
                 const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch,
                 const std::function<bool()>& inChild = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    /// Waits for the end and collects what it wrote.
    ProcessResult wait();

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

/// The binary run to its end.
ProcessResult runBinary(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                        const std::map<std::string, std::string>& environment,
                        const std::filesystem::path& scratch);

} // namespace corvel::test
