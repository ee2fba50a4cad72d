#pragma once
// One row of the command table.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace corvel {

/// A closed range of counts, lowerBound...upperBound.
struct ClosedRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool contains(int64_t value) const { return value >= lowerBound && value <= upperBound; }
    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

struct CommandRow {
    /// The command word; "theme add" and "theme list" are two words joined by one space.
    std::string name;
    std::string summary;
    std::string usage;
    /// Options of this command that take no value, without the leading "--".
    std::set<std::string> flags;
    /// Options of this command that take a value, without the leading "--".
    std::set<std::string> options;
    /// How many positional arguments the command accepts.
    ClosedRange positionals;
};

} // namespace corvel
