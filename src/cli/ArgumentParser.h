#pragma once
// The fixed vocabulary of the command line (command table, global options,
// help texts) and the parser that checks a command line against it.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/CommandTableRow.h"
#include "cli/ParsedArguments.h"

namespace corvel {

struct ArgumentParser {
    /// Flags accepted with every command: json, help, version, offline.
    static const std::set<std::string>& globalFlags();
    /// Value options accepted with every command: registry, cwd, timeout, public-key.
    static const std::set<std::string>& globalOptions();
    /// The twelve commands, in the order of the general help and of look-up.
    static const std::vector<CommandRow>& commands();
    /// The first row whose name equals `name` exactly (case-sensitive), or null.
    static const CommandRow* find(const std::string& name);

    /// The general help text.
    static std::string helpText();
    /// Summary and usage of the command named exactly `command`; none for an unknown word.
    static std::optional<std::string> help(const std::string& command);
    /// Wording of a positional range for messages: "no argument", "1 argument",
    /// "1 to 64 arguments", "at most 64 arguments".
    static std::string describe(const ClosedRange& range);

    /// Checks the arguments (after the program name) against the command table.
    /// Throws a usage CLIError for a malformed line.
    static ParsedArguments parse(const std::vector<std::string>& arguments);
};

} // namespace corvel
