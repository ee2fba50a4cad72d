#pragma once
// Captures what a call throws, for comparing whole error values in tests.

#include <exception>
#include <optional>
#include <ostream>

#include "cli/CLIError.h"
#include "registry/RegistryError.h"

namespace corvel {

/// The `Error` thrown by `call`, or nothing when it returns normally. Errors of
/// other types pass through.
template <class Error, class Call> std::optional<Error> thrown(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

/// Whatever `call` throws as the command line reports it, or nothing.
template <class Call> std::optional<CLIError> reportedError(Call&& call) {
    try {
        call();
    } catch (...) {
        return CLIError::wrap(std::current_exception());
    }
    return std::nullopt;
}

/// Readable failure output for GoogleTest.
inline void PrintTo(const RegistryError& error, std::ostream* out) {
    *out << error.code() << ": " << error.description();
}

inline void PrintTo(const CLIError& error, std::ostream* out) {
    *out << error.code << " (" << static_cast<int>(error.exitCode) << "): " << error.message
         << (error.hint ? " / hint: " + *error.hint : "");
}

} // namespace corvel
