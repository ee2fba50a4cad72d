/*
 * Starts the built corvel binary as a child process against a CommandFixture's project, in several
 * set-ups: with a preloaded fault or crash library steered by environment variables, plain, as
 * another user, or inside a private mount namespace where the project is read-only. Every run goes
 * through the local run helper, which gives the child a scratch folder under the fixture's
 * temporary directory. runEnvironment points the cache and HOME into that directory so runs touch
 * nothing outside it. replaceProject and finishedFrom restore the project from a pristine copy,
 * run a command to completion and return a snapshot for comparison.
 */
#include "InjectedRun.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/MountNamespace.h"
#include "support/OtherUser.h"

namespace corvel::test {
namespace fs = std::filesystem;

namespace {

// create_directories does nothing when scratch already exists, so repeated runs share it. inChild
// runs inside the child before the program starts, and program defaults to the built binary.
ProcessResult run(const CommandFixture& f, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& variables,
                  const std::function<bool()>& inChild = {}, const fs::path& program = CORVEL_BINARY) {
    const fs::path scratch = f.temp / "scratch";
    fs::create_directories(scratch);
    return ChildProcess(program, arguments, f.project, variables, scratch, inChild).wait();
}

// In the child: a mount namespace of its own where the project is read-only.
bool mountProjectReadOnly(const fs::path& project) {
    // The child first takes its own mount namespace, so the read-only remount does not reach the
    // parent. chdir comes after the remount so the working directory is on the read-only mount.
    // The && chain stops at the first step that fails.
    return ownMountNamespace() && mountReadOnly(project) && ::chdir(project.c_str()) == 0;
}

// std::map::merge keeps an existing key, so a preload variable never overrides a run variable of
// the same name.
std::map<std::string, std::string> preloading(const CommandFixture& f, const char* library) {
    std::map<std::string, std::string> variables = runEnvironment(f);
    variables.merge(preloadVariables(f, library));
    return variables;
}

} // namespace

// Each field of the fault becomes a variable for the preloaded library. The errno and "appear"
// variables are set only when given (a non-zero number, a non-empty string), and onward only when
// true.
ProcessResult runWithFault(const CommandFixture& f, const std::vector<std::string>& arguments,
                           const Fault& fault) {
    std::map<std::string, std::string> variables = preloading(f, CORVEL_FAULT_PRELOAD);
    variables["CORVEL_FAULT_CALL"] = fault.calls;
    variables["CORVEL_FAULT_PATH"] = fault.path;
    variables["CORVEL_FAULT_AT"] = std::to_string(fault.at);
    if (fault.errorNumber != 0)
        variables["CORVEL_FAULT_ERRNO"] = std::to_string(fault.errorNumber);
    if (fault.onward)
        variables.emplace("CORVEL_FAULT_ONWARD", "1");
    if (!fault.appear.empty())
        variables["CORVEL_FAULT_APPEAR"] = fault.appear;
    return run(f, arguments, variables);
}

// The caller names the crash library's variable and its count n, which is passed as its decimal
// text.
ProcessResult runKilled(const CommandFixture& f, const std::vector<std::string>& arguments,
                        const std::string& variable, int n) {
    std::map<std::string, std::string> variables = preloading(f, CORVEL_CRASH_PRELOAD);
    variables[variable] = std::to_string(n);
    return run(f, arguments, variables);
}

ProcessResult runPlain(const CommandFixture& f, const std::vector<std::string>& arguments) {
    return run(f, arguments, runEnvironment(f));
}

// The binary is first made into a copy the other user can run. If handing the folder over fails,
// no child starts and kChildRefused comes back as the exit code.
ProcessResult runAsOtherUser(const CommandFixture& f, const std::vector<std::string>& arguments) {
    const fs::path program = OtherUser::runnable(CORVEL_BINARY, f.temp.path());
    if (!OtherUser::handOver(f.temp.path())) {
        ProcessResult refused;
        refused.exitCode = kChildRefused;
        return refused;
    }
    return run(
        f, arguments, runEnvironment(f), [] { return OtherUser::become(); }, program);
}

ProcessResult runInReadOnlyProject(const CommandFixture& f, const std::vector<std::string>& arguments) {
    // f is captured by reference, and the lambda runs in the child before the binary starts.
    return run(f, arguments, runEnvironment(f), [&f] { return mountProjectReadOnly(f.project); });
}

std::map<std::string, std::string> runEnvironment(const CommandFixture& f) {
    return {{"CORVEL_CACHE_DIR", (f.temp / "cache").string()}, {"HOME", f.temp.path().string()}};
}

// The link is reused when a previous run made it, since is_symlink looks at the link without
// following it. The check after it refuses a path that holds a space or a colon, which LD_PRELOAD
// would split.
std::map<std::string, std::string> preloadVariables(const CommandFixture& f, const char* library) {
    // The loader splits LD_PRELOAD at spaces and colons: the library is named
    // by a link in the test's own folder, whatever the checkout's path holds.
    const fs::path link = f.temp.path() / fs::path(library).filename();
    if (!fs::is_symlink(link))
        fs::create_symlink(library, link);
    if (link.string().find_first_of(" :") != std::string::npos)
        throw std::runtime_error("LD_PRELOAD cannot name " + link.string() +
                                 ": the temporary directory's path holds a space or a colon");
    // The sanitizer's link-order check would refuse a library loaded first.
    return {{"LD_PRELOAD", link.string()}, {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
}

void replaceProject(const CommandFixture& f, const fs::path& from) {
    // A folder a test left read-only stops this, as it stops anyone but root.
    fs::remove_all(f.project);
    // copy_symlinks copies links as links, so a pristine project with symbolic links is restored
    // as it was.
    fs::copy(from, f.project, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Restores the pristine project, runs the command with no fault, expects success, and returns a
// snapshot of the finished project for comparison.
std::map<std::string, std::string> finishedFrom(const CommandFixture& f, const fs::path& pristine,
                                                const std::vector<std::string>& arguments) {
    replaceProject(f, pristine);
    const ProcessResult finished = runPlain(f, arguments);
    EXPECT_EQ(finished.exitCode, 0) << finished.standardError;
    return snapshot(f.project);
}

} // namespace corvel::test
