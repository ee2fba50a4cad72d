#pragma once
// Captures the RegistryError that a call throws, for comparing whole error
// values (case and payload) in tests.

#include "registry/RegistryError.h"

#include <optional>
#include <ostream>

namespace corvel {

/// The RegistryError thrown by `call`, or nothing when it returns normally.
template <class Call>
std::optional<RegistryError> thrownError(Call&& call) {
    try {
        call();
    } catch (const RegistryError& error) {
        return error;
    }
    return std::nullopt;
}

/// Readable failure output for GoogleTest.
inline void PrintTo(const RegistryError& error, std::ostream* out) {
    *out << error.code() << ": " << error.description();
}

} // namespace corvel
