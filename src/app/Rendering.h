#pragma once
// How a command's result or error becomes the run's outcome, as text or as one
// JSON object.

#include <string>

#include "app/CLI.h"
#include "base/JSONValue.h"
#include "cli/CLIError.h"
#include "cli/CommandOutput.h"

namespace corvel::CLI {

/// A result: its text, or the envelope {"command", "ok", "result"}.
CLIOutcome success(const CommandOutput& output, const std::string& command, bool json);

/// An error: "error: ", details and hint on standard error, or the envelope
/// {"error", "ok": false} on standard output.
CLIOutcome failure(const CLIError& error, bool json);

/// The canonical JSON text with its final line feed; {"ok":false} when the
/// value cannot be written.
std::string encode(const JSONValue& value) noexcept;

} // namespace corvel::CLI
