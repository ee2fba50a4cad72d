#pragma once
// The one value handed to a command: what the command line said, the project
// it works on, the environment, and the two optional parameters of the run.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/Cancellation.h"
#include "cli/ParsedArguments.h"
#include "cli/Project.h"
#include "client/RegistryClient.h"
#include "client/RegistrySource.h"

namespace corvel {

struct CommandContext {
    CommandContext(ParsedArguments arguments, Project project, std::map<std::string, std::string> environment,
                   std::shared_ptr<RegistrySource> sourceOverride = nullptr,
                   std::optional<int64_t> failAfterChanges = std::nullopt,
                   std::shared_ptr<CancellationToken> cancellation = nullptr);

    ParsedArguments arguments;
    Project project;
    std::map<std::string, std::string> environment;
    /// When present, the registry source used instead of the configured one.
    std::shared_ptr<RegistrySource> sourceOverride;
    /// When present, every file transaction fails after that many committed changes.
    std::optional<int64_t> failAfterChanges;
    /// The run's cancellation request, checked at the network fetch and before
    /// each commit step of a file transaction. Never null.
    std::shared_ptr<CancellationToken> cancellation;

    /// The network time-out in seconds from --timeout: 20 when absent, else a
    /// whole number from 1 to 300.
    double timeout() const;

    /// The registry client for this command: over the injected source when
    /// there is one; else over the HTTPS source behind the on-disk cache for a
    /// registry text beginning with "https://" or "http://" (any letter case);
    /// else over the local directory the text names, relative to the project
    /// root. "--registry" and "--public-key" win over the arguments.
    RegistryClient client(const std::string& registry, const std::optional<std::string>& publicKey) const;
};

} // namespace corvel
