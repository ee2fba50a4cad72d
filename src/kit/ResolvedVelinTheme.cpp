/*
 * Turns a theme plus the appearance and contrast settings into drawing values. Colours come from
 * the palette chosen by isDark, with increased contrast adjusting two roles. When the palette has
 * no colour for a role, the role's system colour is used. Fonts, animations and shapes map the
 * theme's typography, motion and radii through small tables kept in this file.
 */
#include "kit/ResolvedVelinTheme.h"

#include <algorithm>

#include "kit/VelinSystemColors.h"
#include "kit/VelinUIConversions.h"

namespace corvel {
namespace {

/// The dark content colour on light roles.
const VelinRGBA& nearBlack() {
    static const VelinRGBA value = VelinRGBA::fromRGB(0x0B0B0F);
    return value;
}

/// Reduced motion never animates longer than this, in seconds.
constexpr double kReducedMotionLimit = 0.2;

double dampingFraction(VelinMotionStyle style) {
    // smooth ends after the switch with 1.0, snappy gives 0.85 and bouncy 0.7; a value outside the
    // listed cases also gets 1.0.
    switch (style) {
    case VelinMotionStyle::smooth:
        break;
    case VelinMotionStyle::snappy:
        return 0.85;
    case VelinMotionStyle::bouncy:
        return 0.7;
    }
    return 1.0;
}

ui::TextStyle textStyle(VelinTextRole role) {
    // The kit's title role maps to the platform's title2 style and monospacedValue to the title
    // style; body, and any unlisted value, end at body after the switch.
    switch (role) {
    case VelinTextRole::largeTitle:
        return ui::TextStyle::largeTitle;
    case VelinTextRole::title:
        return ui::TextStyle::title2;
    case VelinTextRole::headline:
        return ui::TextStyle::headline;
    case VelinTextRole::body:
        break;
    case VelinTextRole::callout:
        return ui::TextStyle::callout;
    case VelinTextRole::caption:
        return ui::TextStyle::caption;
    case VelinTextRole::monospacedValue:
        return ui::TextStyle::title;
    }
    return ui::TextStyle::body;
}

bool usesBodyWeight(VelinTextRole role) {
    return role == VelinTextRole::body || role == VelinTextRole::callout || role == VelinTextRole::caption;
}

} // namespace

std::optional<ui::Color> ResolvedVelinTheme::velinTint() const {
    // With no tint role in the material there is no tint at all, rather than a system colour.
    if (!theme.velin.tint) {
        return std::nullopt;
    }
    return color(*theme.velin.tint);
}

std::optional<VelinRGBA> ResolvedVelinTheme::rgba(VelinColorToken token) const {
    const VelinPalette& palette = theme.palette(isDark);
    // The substitution happens only when the palette gives textPrimary a colour; otherwise the
    // role keeps its own palette entry, possibly none.
    if (increasedContrast &&
        (token == VelinColorToken::textSecondary || token == VelinColorToken::separator)) {
        if (auto textPrimary = palette[VelinColorToken::textPrimary]) {
            return textPrimary;
        }
    }
    return palette[token];
}

ui::Color ResolvedVelinTheme::color(VelinColorToken token) const {
    if (auto own = rgba(token)) {
        return uiColor(*own);
    }
    return VelinSystemColors::color(token);
}

ui::Color ResolvedVelinTheme::onColor(VelinColorToken token) const {
    const ui::Color white = ui::Color::named(ui::Color::Named::white);
    const std::optional<VelinRGBA> below = rgba(token);
    // A role without a palette colour gets white, since no contrast can be measured against it.
    if (!below) {
        return white;
    }
    const double whiteRatio = VelinRGBA::white().contrastRatio(*below);
    const double nearBlackRatio = nearBlack().contrastRatio(*below);
    // The comparison is strict, so white wins a tie.
    return nearBlackRatio > whiteRatio ? uiColor(nearBlack()) : white;
}

ui::Font ResolvedVelinTheme::font(VelinTextRole role) const {
    const VelinFontWeight weight =
        usesBodyWeight(role) ? theme.typography.bodyWeight : theme.typography.headingWeight;
    const ui::Font font =
        ui::Font::system(textStyle(role), fontDesign(theme.typography.design), fontWeight(weight));
    // The monospaced role keeps its title style and weight and only switches its digits to fixed
    // width.
    return role == VelinTextRole::monospacedValue ? font.monospacedDigit() : font;
}

ui::Animation ResolvedVelinTheme::animation(VelinMotionSpeed speed, bool reduceMotion) const {
    const double duration = theme.motion.duration(speed);
    if (reduceMotion) {
        // A 0.35 s speed becomes a 0.2 s ease, while 0.1 s stays 0.1 s.
        return ui::Animation::easeInOut(std::min(duration, kReducedMotionLimit));
    }
    return ui::Animation::spring(duration, dampingFraction(theme.motion.style), 0);
}

ui::RoundedRectangle ResolvedVelinTheme::shape(double VelinRadii::*radius) const {
    // The member pointer picks one field of the theme's radii, so one method serves every radius.
    return {theme.radii.*radius, ui::RoundedCornerStyle::continuous};
}

} // namespace corvel
