/*
 * Runs a program as a forked child with extra environment variables, standard input from
 * /dev/null, and standard output and error sent to files under a scratch directory. The
 * constructor leaves the child running. wait reaps it, reads the two files into a ProcessResult
 * and marks it reaped. The destructor kills and reaps any child left unreaped, and runBinary
 * starts the built binary and waits for it.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TestSupport.h"

namespace corvel::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& scratch, const std::function<bool()>& inChild)
    : out_(scratch / "stdout"), err_(scratch / "stderr") {
    // Everything the child needs is made before the fork.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // args holds pointers into argv's strings, so argv must stay alive and unchanged until execv.
    // The trailing null ends the list, as execv requires.
    std::vector<char*> args;
    for (auto& argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);
    const std::string out = out_.string();
    const std::string err = err_.string();
    const std::string cwd = directory.string();

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // setenv runs only in the child, so the test process keeps its environment. execv hands
        // the child's changed environment on to the program.
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are opened before chdir, so a relative scratch path resolves against the
        // test's working directory. Any failed step ends the child with status 98 before the
        // program starts.
        if (input < 0 || output < 0 || error < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
            ::dup2(error, 2) < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(98);
        // inChild runs after the redirections and chdir, so anything it writes lands in the
        // captured files.
        if (inChild && !inChild())
            ::_exit(kChildRefused);
        ::execv(args[0], args.data());
        ::_exit(97);
    }
}

ChildProcess::~ChildProcess() {
    // A child that was never waited for is killed and reaped here, so it neither outlives the
    // object nor stays a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::signal(int number) const {
    ::kill(pid_, number);
}

ProcessResult ChildProcess::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // With pid_ at -1, the destructor neither kills the process nor waits on it again.
    pid_ = -1;
    ProcessResult result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.standardOutput = readFile(out_);
    result.standardError = readFile(err_);
    return result;
}

ProcessResult runBinary(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                        const std::map<std::string, std::string>& environment,
                        const std::filesystem::path& scratch) {
    return ChildProcess(CORVEL_BINARY, arguments, directory, environment, scratch).wait();
}

} // namespace corvel::test
