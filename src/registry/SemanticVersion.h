#pragma once
// A strict semantic version: MAJOR.MINOR.PATCH with optional pre-release
// identifiers of ASCII letters and digits, no build metadata.
//
// Precedence (operator<) is NOT a strict weak ordering: the identifiers "01"
// and "1" are incomparable, and incomparability is not transitive. Never use it
// as the comparator of std::sort, std::set or std::map; sort and pick with
// PrecedenceOrder (registry/PrecedenceOrder.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

struct SemanticVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0;
    std::vector<std::string> prerelease;

    /// 0.0.0 without pre-release.
    SemanticVersion() = default;

    /// The four fields as given; nothing is checked.
    SemanticVersion(int64_t major, int64_t minor, int64_t patch, std::vector<std::string> prerelease = {})
        : major(major), minor(minor), patch(patch), prerelease(std::move(prerelease)) {}

    /// Parses a version text; throws RegistryError::invalidVersion carrying the
    /// whole input when any rule fails.
    explicit SemanticVersion(std::string_view text);

    /// The text form; prints back exactly the text a version was parsed from.
    std::string description() const;

    /// Field equality (1.0.0-01 differs from 1.0.0-1), not equal precedence.
    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;

    /// True when `a` has lower precedence than `b`.
    friend bool operator<(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator>(const SemanticVersion& a, const SemanticVersion& b) { return b < a; }
    friend bool operator<=(const SemanticVersion& a, const SemanticVersion& b) { return !(b < a); }
    friend bool operator>=(const SemanticVersion& a, const SemanticVersion& b) { return !(a < b); }
};

} // namespace corvel

template <> struct std::hash<corvel::SemanticVersion> {
    std::size_t operator()(const corvel::SemanticVersion& v) const noexcept;
};
