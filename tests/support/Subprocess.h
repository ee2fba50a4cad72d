#pragma once
// Runs a program as a child process and collects what it writes.

#include <string>
#include <vector>

namespace corvel::test {

struct ProcessResult {
    int exitCode = -1; // the exit status, or -1 when a signal ended the child
    int signal = 0;    // the signal that ended the child, if any
    std::string standardOutput;
    std::string standardError;
};

/// Runs `program` with `arguments` in `directory` (empty: the current one),
/// standard input closed, and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory = "");

} // namespace corvel::test
