#pragma once
// The twelve semantic colour roles of the kit, in their fixed order.

#include "base/RawValues.h"

namespace corvel {

enum class VelinColorToken {
    primary,
    secondary,
    accent,
    destructive,
    success,
    warning,
    background,
    surface,
    textPrimary,
    textSecondary,
    separator,
    focusRing,
};

template <> struct RawValues<VelinColorToken> {
    static constexpr std::string_view typeName = "VelinColorToken";
    static constexpr std::array<std::string_view, 12> texts{
        "primary",    "secondary", "accent",      "destructive",   "success",   "warning",
        "background", "surface",   "textPrimary", "textSecondary", "separator", "focusRing"};
};

} // namespace corvel
