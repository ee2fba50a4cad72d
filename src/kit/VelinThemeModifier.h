#pragma once
// Putting a theme into a subtree's environment, as given or as a change to
// the theme the subtree inherits.

#include <functional>

#include "kit/UIEnvironment.h"

namespace corvel {

/// A change to a theme, made in place.
using VelinThemeChange = std::function<void(VelinTheme&)>;

struct VelinThemeOverride {
    /// The theme after the change; no environment is touched.
    static VelinTheme apply(const VelinThemeChange& change, VelinTheme theme);
};

/// Sets the subtree's theme; a theme of light or dark appearance also sets the
/// subtree's colour scheme, one of system appearance leaves it as inherited.
ui::ViewModifier velinTheme(VelinTheme theme);

/// Sets the subtree's theme to the inherited one after the change.
ui::ViewModifier velinThemeOverride(VelinThemeChange change);

} // namespace corvel
