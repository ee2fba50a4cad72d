#pragma once

#include <cstdint>
#include <optional>

namespace corvel {

enum class ExitCode : int32_t {
    success = 0,
    failure = 1,
    usage = 2,
    conflict = 3,
    integrity = 4,
    network = 5,
    notFound = 6,
    invalidData = 7,
    interrupted = 130,
};

/// Accepts exactly the nine raw values of `ExitCode`.
std::optional<ExitCode> exitCodeFromRaw(int32_t raw);

inline int32_t rawValue(ExitCode code) {
    return static_cast<int32_t>(code);
}

} // namespace corvel
