/*
 * Writes an outcome to two descriptors, standard output first and standard error second. A failed
 * write of the output, other than EPIPE, adds a rendered error to the standard error text and
 * turns a success status into that error's code. Ignoring SIGPIPE is what makes a closed pipe come
 * back as EPIPE here.
 */
#include "app/OutcomeDelivery.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include "app/Rendering.h"
#include "base/FileDescriptor.h"
#include "cli/CLIError.h"

namespace corvel::OutcomeDelivery {

void ignoreClosedPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

int32_t deliver(const CLIOutcome& outcome, int output, int error) {
    int32_t status = outcome.exitCode;
    std::string errorText = outcome.standardError;
    const int written = writeAll(output, outcome.standardOutput);
    // EPIPE means the reader left, which counts as no failure and adds nothing.
    if (written != 0 && written != EPIPE) {
        const CLIError notWritten("output_not_written",
                                  "Standard output could not be written (" +
                                      std::error_code(written, std::generic_category()).message() + ").",
                                  std::nullopt, std::nullopt, ExitCode::failure);
        // Rendered with json false, so the note is plain text on standard error even in a JSON
        // run.
        errorText += CLI::failure(notWritten, false).standardError;
        // A status that is already a failure is kept as it is.
        if (status == rawValue(ExitCode::success))
            status = rawValue(notWritten.exitCode);
    }
    (void)writeAll(error, errorText);
    return status;
}

} // namespace corvel::OutcomeDelivery
