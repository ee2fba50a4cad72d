/*
 * Turns a CommandOutput or a CLIError into a CLIOutcome. In JSON mode results and errors alike go
 * to standard output as one envelope, and standard error stays empty. In text mode results go to
 * standard output and errors to standard error. All text passes through UnicodeText::repair.
 */
#include "app/Rendering.h"

#include "base/UnicodeText.h"
#include "registry/RegistryJSON.h"

namespace corvel::CLI {

std::string encode(const JSONValue& value) noexcept {
    // Any exception from the encoder yields the fixed envelope, which keeps the noexcept promise.
    try {
        return RegistryJSON::encode(value);
    } catch (...) {
        return "{\"ok\":false}\n";
    }
}

CLIOutcome success(const CommandOutput& output, const std::string& command, bool json) {
    CLIOutcome outcome;
    // The exit code comes from the command itself, so a command that ran can still fail, and then
    // "ok" is false.
    outcome.exitCode = rawValue(output.exitCode);
    if (json) {
        outcome.standardOutput = encode(JSONValue::object({
            {"ok", JSONValue(output.exitCode == ExitCode::success)},
            {"command", JSONValue(command)},
            {"result", output.json},
        }));
    } else {
        // What is printed is text: bytes from the disk that are not UTF-8
        // come out replaced, as in the JSON form.
        outcome.standardOutput = UnicodeText::repair(output.text);
    }
    return outcome;
}

CLIOutcome failure(const CLIError& error, bool json) {
    CLIOutcome outcome;
    outcome.exitCode = rawValue(error.exitCode);
    if (json) {
        outcome.standardOutput = encode(JSONValue::object({
            {"ok", JSONValue(false)},
            {"error", JSONValue::object({
                          {"code", JSONValue(error.code)},
                          {"message", JSONValue(error.message)},
                          {"hint", JSONValue::optional(error.hint)},
                          {"details", JSONValue::optional(error.details)},
                      })},
        }));
        return outcome;
    }
    std::string& text = outcome.standardError;
    text = "error: " + error.message + "\n";
    // Details that are empty are left out; otherwise a blank line sets them off, so message "x",
    // details "y" and hint "z" give "error: x\n\ny\nhint: z\n".
    if (error.details && !error.details->empty())
        text += "\n" + *error.details + "\n";
    if (error.hint)
        text += "hint: " + *error.hint + "\n";
    // Repair runs over the whole assembled text, message, details and hint at once.
    text = UnicodeText::repair(text);
    return outcome;
}

} // namespace corvel::CLI
