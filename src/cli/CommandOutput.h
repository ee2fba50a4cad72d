#pragma once
// What every command returns: the report for text mode, the result for --json
// mode, and the exit code. The result is the registry library's JSON tree, so
// it is written by the same canonical writer as the project's documents.

#include <string>
#include <utility>

#include "base/JSONValue.h"
#include "cli/ExitCode.h"

namespace corvel {

struct CommandOutput {
    CommandOutput(std::string text, JSONValue json, ExitCode exitCode)
        : text(std::move(text)), json(std::move(json)), exitCode(exitCode) {}

    /// Complete lines, each ending in a line feed.
    std::string text;
    /// Printed under "result" in --json mode.
    JSONValue json;
    /// May be other than success (verify reports missing files with integrity).
    ExitCode exitCode;
};

} // namespace corvel
