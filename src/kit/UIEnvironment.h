#pragma once
// The values a view tree hands down to its views, and view modifiers: a
// subtree's environment is its parent's with the modifiers applied from the
// outermost to the innermost, so an inner modifier wins for its own subtree.

#include <functional>

#include "kit/UIAppearance.h"
#include "kit/VelinAccessibilityOverrides.h"
#include "kit/VelinTheme.h"

namespace corvel::ui {

struct EnvironmentValues {
    ColorScheme colorScheme = ColorScheme::light;
    ColorSchemeContrast colorSchemeContrast = ColorSchemeContrast::standard;
    /// The system settings, as the host reports them.
    bool accessibilityReduceTransparency = false;
    bool accessibilityReduceMotion = false;
    VelinAccessibilityOverrides velinAccessibilityOverrides = VelinAccessibilityOverrides::none();
    /// The theme of the subtree: the built-in system theme where none was set.
    VelinTheme velinTheme = VelinTheme::system();
};

/// A change to the environment of the subtree it is applied to.
using ViewModifier = std::function<void(EnvironmentValues&)>;

/// The environment inside `modifiers` (outermost first) under `parent`.
inline EnvironmentValues environment(EnvironmentValues parent,
                                     std::initializer_list<ViewModifier> modifiers) {
    for (const ViewModifier& modifier : modifiers) {
        modifier(parent);
    }
    return parent;
}

} // namespace corvel::ui
