// The outcome handed to real descriptors: a file, a full device and a pipe
// whose reader is gone.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/OutcomeDelivery.h"
#include "base/FileDescriptor.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

/// SIGPIPE ignored as the program ignores it, and put back afterwards.
class IgnoringClosedPipes {
  public:
    // The old SIGPIPE action is saved before ignoreClosedPipes changes it. Without ignoring, a
    // write to the closed pipe would kill the test process instead of returning an error.
    IgnoringClosedPipes() {
        ::sigaction(SIGPIPE, nullptr, &previous_);
        OutcomeDelivery::ignoreClosedPipes();
    }
    // Restores the saved action, so later tests in the same process see the signal as it was.
    ~IgnoringClosedPipes() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    IgnoringClosedPipes(const IgnoringClosedPipes&) = delete;
    IgnoringClosedPipes& operator=(const IgnoringClosedPipes&) = delete;

  private:
    // Filled by the first sigaction call in the constructor.
    struct sigaction previous_ {};
};

enum class Output { file, full, closedPipe };

/// A descriptor for standard output of the kind asked for; `file` is where a
/// file output goes.
FileDescriptor openOutput(Output kind, const std::filesystem::path& file) {
    // Writes to /dev/full fail with ENOSPC. The pipe has its read end closed, so a write to it
    // fails with EPIPE, since SIGPIPE is ignored.
    switch (kind) {
    case Output::file:
        return FileDescriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    case Output::full:
        return FileDescriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    case Output::closedPipe: {
        int ends[2];
        // If the pipe cannot be made, an empty descriptor is returned, and the assert in the loop
        // stops the test.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return FileDescriptor();
        ::close(ends[0]);
        return FileDescriptor(ends[1]);
    }
    }
    // Reached only for a value outside the enum.
    return FileDescriptor();
}

TEST(OutcomeDelivery, AReportThatCannotBeWrittenIsAFailureUnlessItsReaderIsGone) {
    const IgnoringClosedPipes ignoring;
    const std::string notWritten = "error: Standard output could not be written (No space left on device).\n";
    struct Case {
        Output output;
        CLIOutcome outcome;
        int32_t status;
        std::string standardError;
    };
    // A failed write to the full device turns exit code 0 into status 1 but keeps a nonzero exit
    // code such as 4. The standard error text is written first and the failure message after it. A
    // closed pipe changes neither the status nor standard error.
    const Case cases[] = {
        {Output::file, {0, "corvel 1.0.0\n", ""}, 0, ""},
        {Output::file, {4, "1 file modified\n", "said too\n"}, 4, "said too\n"},
        {Output::full, {0, "corvel 1.0.0\n", ""}, 1, notWritten},
        {Output::full, {4, "{\"ok\" : false}\n", ""}, 4, notWritten},
        {Output::full, {0, "report\n", "said too\n"}, 1, "said too\n" + notWritten},
        // Nothing to write: nothing fails.
        {Output::full, {6, "", "error: not found\n"}, 6, "error: not found\n"},
        {Output::closedPipe, {0, "corvel 1.0.0\n", ""}, 0, ""},
        {Output::closedPipe, {4, "1 file modified\n", "said too\n"}, 4, "said too\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The case's index appears in any failure message.
        SCOPED_TRACE(index++);
        test::TempDir dir;
        const FileDescriptor output = openOutput(c.output, dir / "out");
        const FileDescriptor error(
            ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_TRUE(output && error);
        EXPECT_EQ(OutcomeDelivery::deliver(c.outcome, output.get(), error.get()), c.status);
        EXPECT_EQ(test::readFile(dir / "err"), c.standardError);
        // Only a real file can be read back for its content.
        if (c.output == Output::file) {
            EXPECT_EQ(test::readFile(dir / "out"), c.outcome.standardOutput);
        }
    }
}

} // namespace
} // namespace corvel
