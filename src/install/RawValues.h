#pragma once
// The texts that stand for the cases of an enumeration in reports and JSON,
// in both directions.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace corvel {

template <class Enum, std::size_t Count> struct RawValues {
    std::array<std::pair<Enum, std::string_view>, Count> cases;

    /// The text of a case; empty for a value outside the table.
    constexpr std::string_view text(Enum value) const {
        for (const auto& [candidate, raw] : cases)
            if (candidate == value)
                return raw;
        return {};
    }

    /// The case whose text is exactly `raw`.
    constexpr std::optional<Enum> parse(std::string_view raw) const {
        for (const auto& [value, candidate] : cases)
            if (candidate == raw)
                return value;
        return std::nullopt;
    }
};

} // namespace corvel
