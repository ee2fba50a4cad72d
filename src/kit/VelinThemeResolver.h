#pragma once
// Turns a theme into what a view draws with under a colour scheme, a
// contrast setting and a platform.

#include "kit/ResolvedVelinTheme.h"
#include "kit/UIAppearance.h"

namespace corvel {

struct VelinThemeResolver {
    /// Dark when the theme's appearance is dark, or system under a dark
    /// scheme; increased contrast as the setting says; the spacing scaled
    /// by the theme's density.
    static ResolvedVelinTheme resolve(const VelinTheme& theme, ui::ColorScheme colorScheme,
                                      ui::ColorSchemeContrast contrast, VelinPlatform platform);
};

} // namespace corvel
