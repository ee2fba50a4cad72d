#pragma once
// The one error type of the command line, and the normalisation of any error
// into it.

#include <exception>
#include <optional>
#include <string>

#include "cli/ExitCode.h"
#include "registry/RegistryError.h"

namespace corvel {

class CLIError : public std::exception {
  public:
    CLIError(std::string code, std::string message, std::optional<std::string> hint,
             std::optional<std::string> details, ExitCode exitCode);
    /// A registry error: its code and message, no hint, no details, the exit code of its case.
    explicit CLIError(const RegistryError& error);

    /// A usage error: code "usage", exit code 2.
    static CLIError usage(std::string message, std::optional<std::string> hint);

    /// Turns whatever was thrown into a CLIError; never throws.
    static CLIError wrap(std::exception_ptr error) noexcept;

    /// The exit code a registry error carries on the command line.
    static ExitCode exitCodeFor(const RegistryError& error);

    std::string code;
    std::string message;
    std::optional<std::string> hint;
    std::optional<std::string> details;
    ExitCode exitCode;

    const char* what() const noexcept override { return message.c_str(); }

    friend bool operator==(const CLIError& a, const CLIError& b) {
        return a.code == b.code && a.message == b.message && a.hint == b.hint && a.details == b.details &&
               a.exitCode == b.exitCode;
    }
};

} // namespace corvel
