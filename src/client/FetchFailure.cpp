/*
 * Builds and recognises the two source failures that callers treat apart, telling them by exit
 * code alone: notFound for a missing file, network for an unreachable registry.
 */
#include "client/FetchFailure.h"

#include "registry/RegistryError.h"

namespace corvel::FetchFailure {

CLIError missingFile(const std::string& path) {
    return CLIError("not_found", "The registry has no file \"" + RegistryError::clip(path) + "\".",
                    std::nullopt, std::nullopt, ExitCode::notFound);
}

bool isMissingFile(const CLIError& error) {
    return error.exitCode == ExitCode::notFound;
}

bool isNetworkFailure(const CLIError& error) {
    return error.exitCode == ExitCode::network;
}

} // namespace corvel::FetchFailure
