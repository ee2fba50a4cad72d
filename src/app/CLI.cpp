/*
 * Runs one command line to a CLIOutcome. The arguments are parsed, then answer --version and
 * --help, or resolve --cwd, build a CommandContext and run the command that Dispatch finds for the
 * word. Every exception of any type is caught and turned by CLIError::wrap into a failure, so each
 * path returns an outcome. Rendering's success and failure make the text or JSON of each outcome.
 */
#include "app/CLI.h"

#include <algorithm>

#include "app/Dispatch.h"
#include "app/Rendering.h"
#include "base/JSONValue.h"
#include "cli/ArgumentParser.h"
#include "cli/CLIError.h"
#include "cli/CLIVersion.h"
#include "cli/CommandOutput.h"
#include "cli/RegistryText.h"
#include "client/CommandContext.h"
#include "registry/FileKind.h"

namespace corvel::CLI {
namespace {

const char* const kHelpHint = "Run `corvel --help`.";

} // namespace

CLIOutcome run(const std::vector<std::string>& arguments, const std::filesystem::path& currentDirectory,
               const std::map<std::string, std::string>& environment,
               std::shared_ptr<RegistrySource> sourceOverride, std::optional<int64_t> failAfterChanges,
               std::shared_ptr<CancellationToken> cancellation) {
    // Checked on the raw words before parsing, so that a usage error from the parser still answers
    // as JSON; any word equal to "--json" counts, wherever it stands.
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    try {
        const ParsedArguments parsed = ArgumentParser::parse(arguments);

        // --version only answers alone: with a command word it falls through to help or to the
        // command.
        if (parsed.flag("version") && parsed.command.empty()) {
            const CommandOutput output("corvel " + std::string(CLIVersion::current) + "\n",
                                       JSONValue::object({
                                           {"version", JSONValue(std::string(CLIVersion::current))},
                                           {"schemaVersion", JSONValue(CLIVersion::schemaVersion)},
                                       }),
                                       ExitCode::success);
            return success(output, "version", json);
        }
        if (parsed.command.empty() || parsed.flag("help")) {
            // The help of the word when there is one, else the general text, so an empty word gets
            // the general text.
            const auto commandHelp = ArgumentParser::help(parsed.command);
            const std::string text = commandHelp ? *commandHelp : ArgumentParser::helpText();
            const CommandOutput output(text, JSONValue::object({{"help", JSONValue(text)}}),
                                       ExitCode::success);
            return success(output, "help", json);
        }

        std::filesystem::path directory = currentDirectory;
        if (const auto cwd = parsed.option("cwd")) {
            // std::filesystem's operator/ drops the current directory when *cwd is absolute, so
            // "--cwd /tmp" means /tmp itself.
            directory = currentDirectory / *cwd;
            if (!FileKind::resolvesToDirectory(directory))
                throw CLIError::usage("--cwd \"" + RegistryText::clip(*cwd, RegistryText::messageLimit) +
                                          "\" is not a directory.",
                                      kHelpHint);
        }

        // The context takes the override and the cancellation token by move; neither is used after
        // this line.
        const CommandContext context(parsed, Project(directory), environment, std::move(sourceOverride),
                                     failAfterChanges, std::move(cancellation));
        const auto command = Dispatch::find(parsed.command);
        // Lookup is exact, so a word with a different case or spacing is unknown.
        if (!command)
            throw CLIError::usage("Unknown command \"" +
                                      RegistryText::clip(parsed.command, RegistryText::messageLimit) + "\".",
                                  kHelpHint);
        // The command word is echoed as the "command" field of the JSON envelope.
        return success(command(context), parsed.command, json);
    } catch (...) {
        return failure(CLIError::wrap(std::current_exception()), json);
    }
}

} // namespace corvel::CLI
