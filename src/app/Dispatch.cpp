#include "app/Dispatch.h"

#include <map>

#include "cli/CLIError.h"
#include "commands/Commands.h"

namespace corvel::Dispatch {
namespace {

// A command whose implementation has not landed yet: an honest failure, never
// a pretended success.
Command notBuilt(const std::string& word) {
    return [word](const CommandContext&) -> CommandOutput {
        throw CLIError("unavailable", "corvel " + word + " is not built yet.", std::nullopt, std::nullopt,
                       ExitCode::failure);
    };
}

const std::map<std::string, Command>& table() {
    static const std::map<std::string, Command> commands = {
        {"init", Commands::initialize},
        {"list", [](const CommandContext& c) { return Commands::list(c, false); }},
        {"info", Commands::info},
        {"add", [](const CommandContext& c) { return Commands::add(c, false); }},
        {"update", [](const CommandContext& c) { return Commands::add(c, true); }},
        {"remove", Commands::remove},
        {"diff", Commands::diff},
        {"verify", Commands::verify},
        {"doctor", Commands::doctor},
        {"theme add", notBuilt("theme add")},
        {"theme list", [](const CommandContext& c) { return Commands::list(c, true); }},
        {"export", notBuilt("export")},
    };
    return commands;
}

} // namespace

Command find(const std::string& word) {
    const auto& commands = table();
    const auto it = commands.find(word);
    return it == commands.end() ? Command() : it->second;
}

} // namespace corvel::Dispatch
