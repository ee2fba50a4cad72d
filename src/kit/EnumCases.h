#pragma once
// The kit's enumerations with text raw values: each lists its cases in a fixed
// order, reads and writes them as their raw values, and is hashable as an enum.
//
// An enumeration takes part by specialising EnumCases with its table:
//
//     template <> struct EnumCases<VelinComponentKind> {
//         static constexpr RawValues<VelinComponentKind, 4> table{{{ ... }}};
//     };

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/RawValues.h"

namespace corvel {

template <class Enum> struct EnumCases;

template <class Enum>
concept CasedEnum = requires {
    EnumCases<Enum>::table.cases;
};

/// The raw value of a case.
template <CasedEnum Enum> constexpr std::string_view rawValue(Enum value) {
    return EnumCases<Enum>::table.text(value);
}

/// The case whose raw value is exactly `raw` (case-sensitive); none otherwise.
template <CasedEnum Enum> constexpr std::optional<Enum> fromRawValue(std::string_view raw) {
    return EnumCases<Enum>::table.parse(raw);
}

/// Every case, in the enumeration's order.
template <CasedEnum Enum> constexpr auto allCases() {
    constexpr auto& cases = EnumCases<Enum>::table.cases;
    std::array<Enum, cases.size()> result{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        result[i] = cases[i].first;
    return result;
}

} // namespace corvel
