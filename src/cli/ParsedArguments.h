#pragma once
// The parsed command line.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvel {

struct ParsedArguments {
    /// A name of the command table, or empty when the line names no command.
    std::string command;
    std::vector<std::string> positionals;
    /// Flags given, without "--"; "-h" is recorded as "help".
    std::set<std::string> flags;
    /// Value options given: name without "--" to value.
    std::map<std::string, std::string> options;

    bool flag(const std::string& name) const { return flags.count(name) != 0; }

    std::optional<std::string> option(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end())
            return std::nullopt;
        return found->second;
    }

    friend bool operator==(const ParsedArguments&, const ParsedArguments&) = default;
};

} // namespace corvel
