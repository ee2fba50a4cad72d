#pragma once
// Enumerations whose cases have string raw values, the texts that stand for
// them in files, reports and JSON. Each one declares its cases as 0, 1, 2, ...
// in their fixed order and specialises RawValues with the texts in that order
// and the type's name:
//
//     template <> struct RawValues<VelinDensity> {
//         static constexpr std::string_view typeName = "VelinDensity";
//         static constexpr std::array<std::string_view, 3> texts{"compact", "regular", "comfortable"};
//     };
//
// Raw values are matched exactly (byte for byte, case-sensitive).

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace corvel {

template <class E> struct RawValues;

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires {
    RawValues<E>::texts;
    RawValues<E>::typeName;
};

template <RawValueEnum E> constexpr std::string_view rawValue(E value) {
    return RawValues<E>::texts[static_cast<std::size_t>(value)];
}

template <RawValueEnum E> constexpr std::optional<E> fromRawValue(std::string_view text) {
    const auto& texts = RawValues<E>::texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

/// Every case in its fixed order.
template <RawValueEnum E> constexpr auto allCases() {
    constexpr std::size_t count = RawValues<E>::texts.size();
    std::array<E, count> cases{};
    for (std::size_t i = 0; i < count; ++i) {
        cases[i] = static_cast<E>(i);
    }
    return cases;
}

} // namespace corvel
