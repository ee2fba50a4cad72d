#pragma once
// The one entry of the command line: parses, answers --help and --version,
// resolves the project directory, runs one command and renders its result or
// error as text or as one JSON object. Never throws and never prints.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cancellation.h"
#include "client/RegistrySource.h"

namespace corvel {

struct CLIOutcome {
    int32_t exitCode = 0;
    std::string standardOutput;
    std::string standardError;

    friend bool operator==(const CLIOutcome&, const CLIOutcome&) = default;
};

namespace CLI {

/// `arguments` are the command line without the program name, as valid UTF-8.
/// `sourceOverride` and `failAfterChanges` exist for tests only; `cancellation`
/// is the run's cancellation request (none: the run cannot be cancelled).
CLIOutcome run(const std::vector<std::string>& arguments, const std::filesystem::path& currentDirectory,
               const std::map<std::string, std::string>& environment,
               std::shared_ptr<RegistrySource> sourceOverride = nullptr,
               std::optional<int64_t> failAfterChanges = std::nullopt,
               std::shared_ptr<CancellationToken> cancellation = nullptr);

} // namespace CLI
} // namespace corvel
