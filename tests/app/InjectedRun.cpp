#include "InjectedRun.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

namespace corvel::test {
namespace fs = std::filesystem;

namespace {

ProcessResult run(const CommandFixture& f, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& variables) {
    const fs::path scratch = f.temp / "scratch";
    fs::create_directories(scratch);
    return runBinary(arguments, f.project, variables, scratch);
}

// With the preloaded library; the sanitizer's link-order check would refuse it.
std::map<std::string, std::string> preloading(const CommandFixture& f, const char* library) {
    std::map<std::string, std::string> variables = runEnvironment(f);
    variables["LD_PRELOAD"] = library;
    variables["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
    return variables;
}

} // namespace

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

ProcessResult runKilled(const CommandFixture& f, const std::vector<std::string>& arguments,
                        const std::string& variable, int n) {
    std::map<std::string, std::string> variables = preloading(f, CORVEL_CRASH_PRELOAD);
    variables[variable] = std::to_string(n);
    return run(f, arguments, variables);
}

ProcessResult runPlain(const CommandFixture& f, const std::vector<std::string>& arguments) {
    return run(f, arguments, runEnvironment(f));
}

std::map<std::string, std::string> runEnvironment(const CommandFixture& f) {
    return {{"CORVEL_CACHE_DIR", (f.temp / "cache").string()}, {"HOME", f.temp.path().string()}};
}

void replaceProject(const CommandFixture& f, const fs::path& from) {
    fs::remove_all(f.project);
    fs::copy(from, f.project, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

std::map<std::string, std::string> finishedFrom(const CommandFixture& f, const fs::path& pristine,
                                                const std::vector<std::string>& arguments) {
    replaceProject(f, pristine);
    const ProcessResult finished = runPlain(f, arguments);
    EXPECT_EQ(finished.exitCode, 0) << finished.standardError;
    return snapshot(f.project);
}

} // namespace corvel::test
