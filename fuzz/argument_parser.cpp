// The command line: the input is an argument vector, one argument per
// NUL-terminated piece. A line that parses names a command of the table (or
// none), takes a time-out in range or none, and written back in one plain form
// parses to the same result.

#include <set>

#include "FuzzSupport.h"
#include "cli/ArgumentParser.h"
#include "client/CommandContext.h"

namespace {

// The parsed line as an argument vector: the global flags, the command words,
// the command's own flags, options in "--name=value" form, then "--" and the
// positionals. The global flags come first because after some command words
// a name such as "version" is the command's value option, not the flag.
std::vector<std::string> written(const corvel::ParsedArguments& parsed) {
    const std::set<std::string>& global = corvel::ArgumentParser::globalFlags();
    std::vector<std::string> arguments;
    for (const std::string& flag : parsed.flags)
        if (global.contains(flag))
            arguments.push_back("--" + flag);
    for (const std::string& word : corvel::fuzz::split(parsed.command, ' '))
        if (!word.empty())
            arguments.push_back(word);
    for (const std::string& flag : parsed.flags)
        if (!global.contains(flag))
            arguments.push_back("--" + flag);
    for (const auto& [name, value] : parsed.options)
        arguments.push_back("--" + name + "=" + value);
    if (!parsed.positionals.empty()) {
        arguments.push_back("--");
        arguments.insert(arguments.end(), parsed.positionals.begin(), parsed.positionals.end());
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    std::vector<std::string> arguments;
    if (size > 0)
        arguments = fuzz::split(fuzz::bytesOf(data, size), '\0');
    ParsedArguments parsed;
    if (!fuzz::accepted([&] { parsed = ArgumentParser::parse(arguments); }))
        return 0;
    fuzz::require(parsed.command.empty() || ArgumentParser::find(parsed.command) != nullptr,
                  "a parsed line names a command of the table");
    if (!parsed.command.empty())
        ArgumentParser::help(parsed.command);
    double timeout = 0;
    if (fuzz::accepted([&] { timeout = CommandContext(parsed, Project("/nonexistent"), {}).timeout(); }))
        fuzz::require(timeout >= 1 && timeout <= 300, "a time-out is 1 to 300 seconds");
    ParsedArguments again;
    fuzz::require(fuzz::accepted([&] { again = ArgumentParser::parse(written(parsed)); }),
                  "a parsed line written back parses");
    fuzz::require(again == parsed, "a parsed line written back parses to the same result");
    return 0;
}
