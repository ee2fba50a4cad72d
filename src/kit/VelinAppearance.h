#pragma once
// Which palette of a theme applies: the one of the surrounding colour scheme,
// or always light, or always dark.

#include "base/RawValues.h"

namespace corvel {

enum class VelinAppearance { system, light, dark };

template <> struct RawValues<VelinAppearance> {
    static constexpr std::string_view typeName = "VelinAppearance";
    static constexpr std::array<std::string_view, 3> texts{"system", "light", "dark"};
};

} // namespace corvel
