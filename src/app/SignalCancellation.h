#pragma once
// SIGINT and SIGTERM as a cancellation request: both signals are blocked in
// every thread and one thread waits for them and cancels the token. Repeated
// signals change nothing beyond the first; neither signal ends the process.

#include <memory>

#include "cli/Cancellation.h"

namespace corvel::SignalCancellation {

/// Call first in main, before any other thread exists, so that every thread
/// inherits the blocked mask. The waiting thread lives until the process ends.
void install(std::shared_ptr<CancellationToken> token);

} // namespace corvel::SignalCancellation
