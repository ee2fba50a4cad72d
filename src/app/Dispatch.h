#pragma once
// The table from command word to command function.

#include <functional>
#include <string>

#include "cli/CommandOutput.h"
#include "client/CommandContext.h"

namespace corvel::Dispatch {

using Command = std::function<CommandOutput(const CommandContext&)>;

/// The function of a command word, compared exactly; empty when there is none.
Command find(const std::string& word);

} // namespace corvel::Dispatch
