#pragma once
// How the process hands its outcome to the two output streams: standard output
// first, then standard error. A report that never reached standard output is a
// failure of the run, said on standard error; a reader that went away (a
// closed pipe, as in `corvel list | head -1`) is not, and nothing is said.

#include <cstdint>

#include "app/CLI.h"

namespace corvel::OutcomeDelivery {

/// Makes a write to a pipe that nobody reads fail with EPIPE instead of ending
/// the process with SIGPIPE, so that the run still ends with its exit code.
/// Call once at start-up.
void ignoreClosedPipes();

/// Writes the outcome's standard output to `output`, then its standard error
/// to `error`, and returns the status the process ends with: the outcome's
/// exit code. When `output` fails other than by a closed pipe, the error
/// "output_not_written" with the system's message follows the outcome's
/// standard error, as text, and the status is 1 unless the exit code already
/// is a failure. A failure to write `error` has no one left to tell.
int32_t deliver(const CLIOutcome& outcome, int output, int error);

} // namespace corvel::OutcomeDelivery
