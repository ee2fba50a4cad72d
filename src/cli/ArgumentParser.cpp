/*
 * Checks a command line against the command table in one left-to-right pass. ArgumentParser::parse
 * builds a fresh Parse, whose run feeds each argument to take and then lets finish check the final
 * state. take sends plain words to word, which settles the command (the two-word theme commands
 * included) and afterwards collects positionals, and sends long options to longOption, which
 * checks them against the global sets and the row found so far. pending_ carries a value option
 * over to the next argument, and malformed input throws a usage CLIError.
 */
#include "cli/ArgumentParser.h"

#include <cstddef>
#include <string_view>

#include "cli/CLIError.h"
#include "cli/RegistryText.h"

namespace corvel {

namespace {

// The limit for each argument in bytes; a longer argument is refused before any other check.
constexpr std::size_t maximumArgumentBytes = 4096;

CLIError usageError(std::string message) {
    return CLIError::usage(std::move(message), "Run `corvel --help`.");
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// Walks the command line once; the member names follow the state of one parse.
class Parse {
  public:
    ParsedArguments run(const std::vector<std::string>& arguments) {
        for (const std::string& argument : arguments)
            take(argument);
        finish();
        // The fields are moved out, so a Parse serves one run only.
        return {std::move(command_), std::move(positionals_), std::move(flags_), std::move(options_)};
    }

  private:
    void take(const std::string& argument) {
        // Lengths are in UTF-8 bytes; the arguments are valid UTF-8 by now.
        if (argument.size() > maximumArgumentBytes)
            throw usageError("An argument is too long.");
        // A value option given without "=" takes this argument as its value whatever it looks
        // like, so "--cwd -h" sets cwd to "-h".
        if (pending_) {
            options_[*pending_] = argument;
            pending_.reset();
            return;
        }
        // After "--", every argument is a word, and a lone "-" is a word anywhere.
        if (positionalOnly_ || !startsWith(argument, "-") || argument == "-")
            return word(argument);
        if (argument == "--") {
            positionalOnly_ = true;
            return;
        }
        // "-h" is the only short option; any other single-dash argument reaches the unknown-option
        // error below.
        if (argument == "-h") {
            flags_.insert("help");
            return;
        }
        if (startsWith(argument, "--"))
            return longOption(std::string_view(argument).substr(2));
        throw usageError("Unknown option \"" + RegistryText::clip(argument, RegistryText::messageLimit) +
                         "\".");
    }

    // Until a row is found, words name the command; after that they are positionals. "theme" is
    // held without a row so that the next word forms "theme add" or "theme list"; "theme foo"
    // throws unknown command "theme foo".
    void word(const std::string& argument) {
        if (row_ != nullptr) {
            positionals_.push_back(argument);
            return;
        }
        std::string candidate;
        if (!command_.empty()) {
            candidate = command_ + " " + argument;
        } else if (argument == "theme") {
            command_ = "theme";
            return;
        } else {
            candidate = argument;
        }
        row_ = ArgumentParser::find(candidate);
        if (row_ == nullptr) {
            throw usageError("Unknown command \"" +
                             RegistryText::clip(candidate, RegistryText::messageLimit) + "\".");
        }
        command_ = std::move(candidate);
    }

    // The name runs up to the first "=": "--timeout=30" gives name "timeout" and value "30", and
    // "--json=" counts as having a value, so a flag refuses it.
    void longOption(std::string_view body) {
        const std::size_t equals = body.find('=');
        const std::string name(body.substr(0, equals));
        const bool hasValue = equals != std::string_view::npos;

        // Value options are checked before flags. With row_ still null, only the global sets
        // apply, so a command option given before the command word, as in "--dry-run add x", is
        // unknown.
        if (ArgumentParser::globalOptions().count(name) != 0 ||
            (row_ != nullptr && row_->options.count(name) != 0)) {
            // A value option may appear once; a repeated flag just lands in the set again.
            if (options_.count(name) != 0)
                throw usageError("Option --" + name + " is given twice.");
            if (hasValue) {
                options_[name] = std::string(body.substr(equals + 1));
            } else {
                pending_ = name;
            }
            return;
        }
        if (ArgumentParser::globalFlags().count(name) != 0 ||
            (row_ != nullptr && row_->flags.count(name) != 0)) {
            if (hasValue)
                throw usageError("Option --" + name + " does not take a value.");
            flags_.insert(name);
            return;
        }
        std::string message = "Unknown option --" + RegistryText::clip(name, RegistryText::messageLimit);
        // command_ can be "theme" with no row here, so the message names "corvel theme".
        message += command_.empty() ? "." : " for `corvel " + command_ + "`.";
        throw usageError(std::move(message));
    }

    // A line with no command passes these checks. --help skips the count check, so "corvel add
    // --help" passes with no id.
    void finish() const {
        if (pending_)
            throw usageError("Option --" + *pending_ + " needs a value.");
        if (command_ == "theme")
            throw usageError("`corvel theme` needs a subcommand: add or list.");
        if (row_ != nullptr && flags_.count("help") == 0 &&
            !row_->positionals.contains(static_cast<int64_t>(positionals_.size()))) {
            throw CLIError::usage("`corvel " + row_->name + "` takes " +
                                      ArgumentParser::describe(row_->positionals) + ".",
                                  "Usage: " + row_->usage);
        }
    }

    std::string command_;
    const CommandRow* row_ = nullptr;
    std::vector<std::string> positionals_;
    std::set<std::string> flags_;
    std::map<std::string, std::string> options_;
    std::optional<std::string> pending_;
    bool positionalOnly_ = false;
};

} // namespace

// A new Parse for each call, so no state carries over between parses.
ParsedArguments ArgumentParser::parse(const std::vector<std::string>& arguments) {
    return Parse().run(arguments);
}

} // namespace corvel
