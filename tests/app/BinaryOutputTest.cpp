// The built program with standard output on a full device or on a pipe whose
// reader is gone: a report that never arrived is a failure, said on standard
// error; a closed pipe is silent and keeps the command's exit status.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ChildProcess.h"
#include "CommandFixture.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// Run in the child before the program starts; only calls that are safe after
// a fork. SIGPIPE is put back to its default, as a shell leaves it.
bool outputToFullDevice() {
    const int full = ::open("/dev/full", O_WRONLY);
    return full >= 0 && ::dup2(full, STDOUT_FILENO) >= 0 && ::close(full) == 0;
}

bool outputToClosedPipe() {
    int ends[2];
    return ::signal(SIGPIPE, SIG_DFL) != SIG_ERR && ::pipe(ends) == 0 && ::close(ends[0]) == 0 &&
           ::dup2(ends[1], STDOUT_FILENO) >= 0 && ::close(ends[1]) == 0;
}

TEST(Binary, AReportThatCannotBeWrittenFailsAndAClosedPipeIsSilent) {
    test::CommandFixture f;
    f.publish("1.0.0", {test::component("velin-core", {{"Core/A.swift", "a\n"}})});
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    ASSERT_EQ(f.run({"add", "velin-core"}).exitCode, 0);
    const fs::path scratch = f.temp / "scratch";
    fs::create_directories(scratch);
    const auto run = [&](const std::vector<std::string>& arguments, const std::function<bool()>& output) {
        return test::ChildProcess(CORVEL_BINARY, arguments, f.project, {}, scratch, output).wait();
    };
    const std::string notWritten = "error: Standard output could not be written (No space left on device).\n";

    struct Case {
        std::vector<std::string> arguments;
        int exitCode; // the command's own status
    };
    const Case clean[] = {{{"--version"}, 0}, {{"verify", "--json"}, 0}, {{"list"}, 0}};
    for (const Case& c : clean) {
        SCOPED_TRACE(c.arguments.front());
        auto result = run(c.arguments, outputToFullDevice);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, notWritten);
        result = run(c.arguments, outputToClosedPipe);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError, "");
    }

    // A command that already fails keeps its status.
    f.write(kit("Core/A.swift"), "mine\n");
    for (const auto& arguments :
         {std::vector<std::string>{"verify", "--strict"}, {"verify", "--strict", "--json"}}) {
        SCOPED_TRACE(arguments.size());
        auto result = run(arguments, outputToFullDevice);
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_EQ(result.standardError, notWritten);
        result = run(arguments, outputToClosedPipe);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_EQ(result.standardError, "");
    }
}

} // namespace
} // namespace corvel
