#pragma once
// Token values as the UI layer's values, and back: colours, font designs and
// font weights.

#include "kit/UIColor.h"
#include "kit/UIFont.h"
#include "kit/VelinRGBA.h"
#include "kit/VelinTypography.h"

namespace corvel {

/// The colour in sRGB with the alpha as opacity.
inline ui::Color uiColor(const VelinRGBA& velin) {
    return ui::Color::sRGB(velin.red(), velin.green(), velin.blue(), velin.alpha());
}

/// The colour as it resolves in the environment, clamped like every VelinRGBA.
inline VelinRGBA velinRGBA(const ui::Color& color, const ui::EnvironmentValues& environment) {
    const ui::Color::Resolved resolved = color.resolve(environment);
    return VelinRGBA(resolved.red, resolved.green, resolved.blue, resolved.opacity);
}

/// The design of the same name.
constexpr ui::FontDesign fontDesign(VelinFontDesign design) {
    switch (design) {
    case VelinFontDesign::default_:
        break;
    case VelinFontDesign::rounded:
        return ui::FontDesign::rounded;
    case VelinFontDesign::serif:
        return ui::FontDesign::serif;
    case VelinFontDesign::monospaced:
        return ui::FontDesign::monospaced;
    }
    return ui::FontDesign::default_;
}

/// The weight of the same name.
constexpr ui::FontWeight fontWeight(VelinFontWeight weight) {
    switch (weight) {
    case VelinFontWeight::regular:
        break;
    case VelinFontWeight::medium:
        return ui::FontWeight::medium;
    case VelinFontWeight::semibold:
        return ui::FontWeight::semibold;
    case VelinFontWeight::bold:
        return ui::FontWeight::bold;
    }
    return ui::FontWeight::regular;
}

} // namespace corvel
