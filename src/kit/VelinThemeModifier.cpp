/*
 * Places a theme in a subtree's environment, either fixed or as a change to the inherited one.
 * Both go through one helper, which also sets the colour scheme for light or dark appearance.
 */
#include "kit/VelinThemeModifier.h"

#include <utility>

namespace corvel {
namespace {

void applyTheme(VelinTheme theme, ui::EnvironmentValues& environment) {
    switch (theme.appearance) {
    case VelinAppearance::system:
        break;
    case VelinAppearance::light:
        environment.colorScheme = ui::ColorScheme::light;
        break;
    case VelinAppearance::dark:
        environment.colorScheme = ui::ColorScheme::dark;
        break;
    }
    environment.velinTheme = std::move(theme);
}

} // namespace

VelinTheme VelinThemeOverride::apply(const VelinThemeChange& change, VelinTheme theme) {
    change(theme);
    return theme;
}

ui::ViewModifier velinTheme(VelinTheme theme) {
    return [theme = std::move(theme)](ui::EnvironmentValues& environment) { applyTheme(theme, environment); };
}

ui::ViewModifier velinThemeOverride(VelinThemeChange change) {
    // Reads the inherited theme when the modifier runs and changes a copy; a changed appearance
    // also sets the scheme.
    return [change = std::move(change)](ui::EnvironmentValues& environment) {
        applyTheme(VelinThemeOverride::apply(change, environment.velinTheme), environment);
    };
}

} // namespace corvel
