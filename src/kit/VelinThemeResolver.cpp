/*
 * Resolves a theme against the viewer's colour scheme, contrast setting and platform into the
 * values a view draws with.
 */
#include "kit/VelinThemeResolver.h"

namespace corvel {
namespace {

bool isDark(VelinAppearance appearance, ui::ColorScheme colorScheme) {
    switch (appearance) {
    case VelinAppearance::system:
        break;
    case VelinAppearance::light:
        return false;
    case VelinAppearance::dark:
        return true;
    }
    return colorScheme == ui::ColorScheme::dark;
}

} // namespace

ResolvedVelinTheme VelinThemeResolver::resolve(const VelinTheme& theme, ui::ColorScheme colorScheme,
                                               ui::ColorSchemeContrast contrast, VelinPlatform platform) {
    // Spacing is scaled here by the multiplier of the theme's density, each step rounded to a
    // whole point, while the theme itself is passed on unscaled.
    return ResolvedVelinTheme{theme, isDark(theme.appearance, colorScheme),
                              contrast == ui::ColorSchemeContrast::increased, platform,
                              theme.spacing.scaled(spacingMultiplier(theme.density))};
}

} // namespace corvel
