#pragma once
// Captures the CLIError that a call throws, for comparing whole error values.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "cli/CLIError.h"

namespace corvel {

/// The CLIError thrown by `call`, or nothing when it returns normally.
template <class Call>
std::optional<CLIError> thrownCLIError(Call&& call) {
    try {
        call();
    } catch (const CLIError& error) {
        return error;
    }
    return std::nullopt;
}

/// Whatever `call` throws as the command line reports it, or nothing.
template <class Call>
std::optional<CLIError> reportedError(Call&& call) {
    try {
        call();
    } catch (...) {
        return CLIError::wrap(std::current_exception());
    }
    return std::nullopt;
}

inline void PrintTo(const CLIError& error, std::ostream* out) {
    *out << error.code << " (" << static_cast<int>(error.exitCode) << "): " << error.message
         << (error.hint ? " / hint: " + *error.hint : "");
}

} // namespace corvel
