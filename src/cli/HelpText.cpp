/*
 * Builds the general help from the command table and a fixed block of global options and exit
 * codes, the help of a single command from its row, and the wording of positional ranges that the
 * parser's messages use.
 */
#include <string_view>

#include "cli/ArgumentParser.h"
#include "cli/CLIVersion.h"

namespace corvel {

namespace {

// Width of the command-name column: "init" is padded with 8 spaces, and a name of 12 characters or
// more gets none.
constexpr std::size_t nameField = 12;

constexpr std::string_view optionsAndExitCodes =
    "\n"
    "Global options:\n"
    "  --registry <url|dir>  Registry to use instead of the configured one (https URL or local directory).\n"
    "  --public-key <key>    Base64 Ed25519 key the registry index must be signed with.\n"
    "  --cwd <dir>           Project directory (default: current directory).\n"
    "  --timeout <seconds>   Network timeout, 1 to 300 (default: 20).\n"
    "  --offline             Use the local cache only.\n"
    "  --json                Print one JSON object instead of text.\n"
    "  --help, -h            Show help.  --version  Show the version.\n"
    "\n"
    "Exit codes: 0 success, 1 failure, 2 usage, 3 conflict (nothing changed), 4 integrity,\n"
    "5 network, 6 not found, 7 invalid data, 130 interrupted.\n";

} // namespace

std::string ArgumentParser::helpText() {
    std::string text = "corvel ";
    text += CLIVersion::current;
    text += " \u2014 Corvel Kit source registry client\n";
    text += "\nUsage: corvel <command> [options]\n\nCommands:\n";
    for (const CommandRow& row : commands()) {
        text += "  ";
        text += row.name;
        // Without this check, a long name would make the unsigned subtraction wrap around.
        if (row.name.size() < nameField)
            text.append(nameField - row.name.size(), ' ');
        text += row.summary;
        text += '\n';
    }
    text += optionsAndExitCodes;
    return text;
}

// An unknown word gives none, and so does "theme" alone, which has no row.
std::optional<std::string> ArgumentParser::help(const std::string& command) {
    const CommandRow* row = find(command);
    if (row == nullptr)
        return std::nullopt;
    return row->summary + "\n\nUsage: " + row->usage + "\n";
}

// Traced: {0,0} gives "no argument", {1,1} "1 argument", {2,2} "2 arguments", {1,64} "1 to 64
// arguments", {0,64} "at most 64 arguments".
std::string ArgumentParser::describe(const ClosedRange& range) {
    const auto lo = range.lowerBound;
    const auto hi = range.upperBound;
    if (lo == 0 && hi == 0)
        return "no argument";
    if (lo == hi)
        return std::to_string(lo) + (lo == 1 ? " argument" : " arguments");
    if (lo != 0)
        return std::to_string(lo) + " to " + std::to_string(hi) + " arguments";
    return "at most " + std::to_string(hi) + " arguments";
}

} // namespace corvel
