/*
 * Maps each colour role to a host colour for roles a theme leaves without one, in one switch over
 * the role.
 */
#include "kit/VelinSystemColors.h"

namespace corvel {

ui::Color VelinSystemColors::color(VelinColorToken token) {
    using Named = ui::Color::Named;
    using System = ui::Color::System;
    // The three accent roles break out of the switch to the shared return at the end, which a
    // value outside the enumerators also reaches.
    switch (token) {
    case VelinColorToken::primary:
    case VelinColorToken::accent:
    case VelinColorToken::focusRing:
        break;
    case VelinColorToken::secondary:
    case VelinColorToken::textSecondary:
        return ui::Color::named(Named::secondary);
    case VelinColorToken::destructive:
        return ui::Color::named(Named::red);
    case VelinColorToken::success:
        return ui::Color::named(Named::green);
    case VelinColorToken::warning:
        return ui::Color::named(Named::orange);
    case VelinColorToken::background:
        return ui::Color::system(System::windowBackground);
    case VelinColorToken::surface:
        return ui::Color::system(System::controlBackground);
    case VelinColorToken::textPrimary:
        return ui::Color::named(Named::primary);
    case VelinColorToken::separator:
        return ui::Color::system(System::separator);
    }
    return ui::Color::named(Named::accentColor);
}

} // namespace corvel
