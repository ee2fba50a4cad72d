#pragma once
// What a source's failure means to the code that acts on it. The sources
// report a missing file and an unreachable registry only through these, and
// the callers that treat them apart (the client, for a missing index
// signature; the cache, which falls back to its copy) ask only these.

#include <string>

#include "cli/CLIError.h"

namespace corvel::FetchFailure {

/// "not_found", exit code 6: the registry has no file at `path` (a missing
/// file, a directory, an HTTP 404).
CLIError missingFile(const std::string& path);

/// The failure says the registry has no such file.
bool isMissingFile(const CLIError& error);

/// The failure says the registry could not be reached (or answered
/// unexpectedly): exit code 5.
bool isNetworkFailure(const CLIError& error);

} // namespace corvel::FetchFailure
