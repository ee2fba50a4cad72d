#pragma once
// How tightly a theme packs its content: a factor on its spacing.

#include "base/RawValues.h"

namespace corvel {

enum class VelinDensity { compact, regular, comfortable };

template <> struct RawValues<VelinDensity> {
    static constexpr std::string_view typeName = "VelinDensity";
    static constexpr std::array<std::string_view, 3> texts{"compact", "regular", "comfortable"};
};

/// 0.8, exactly 1.0 and 1.2.
constexpr double spacingMultiplier(VelinDensity density) {
    switch (density) {
    case VelinDensity::compact:
        return 0.8;
    case VelinDensity::regular:
        break;
    case VelinDensity::comfortable:
        return 1.2;
    }
    return 1.0;
}

} // namespace corvel
