/*
 * Maps each command word to its function in one table, built on the first call as a function-local
 * static and only read after that. Two-word commands are keys with a single space, such as "theme
 * add". Some words share a function and differ by a flag: "list" and "theme list" call
 * Commands::list with false and true, "add" and "update" call Commands::add with false and true.
 */
#include "app/Dispatch.h"

#include <map>

#include "commands/Commands.h"

namespace corvel::Dispatch {
namespace {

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
        {"theme add", Commands::themeAdd},
        {"theme list", [](const CommandContext& c) { return Commands::list(c, true); }},
        {"export", Commands::export_},
    };
    return commands;
}

} // namespace

Command find(const std::string& word) {
    const auto& commands = table();
    const auto it = commands.find(word);
    // An empty std::function means no such word; CLI::run tests it before calling it.
    return it == commands.end() ? Command() : it->second;
}

} // namespace corvel::Dispatch
