/*
 * Works out the accessibility flags a view follows from its environment, and builds the modifier
 * that forces them for a subtree.
 */
#include "kit/VelinAccessibility.h"

namespace corvel {

VelinAccessibility::Values VelinAccessibility::read(const ui::EnvironmentValues& environment) {
    const VelinAccessibilityOverrides& overrides = environment.velinAccessibilityOverrides;
    // value_or decides each field on its own: an override of false beats a system setting of true.
    return {overrides.reduceTransparency.value_or(environment.accessibilityReduceTransparency),
            overrides.reduceMotion.value_or(environment.accessibilityReduceMotion)};
}

ui::ViewModifier velinSimulatedAccessibility(std::optional<bool> reduceTransparency,
                                             std::optional<bool> reduceMotion) {
    // Applying this replaces both overrides at once, so passing none for one field clears any
    // value an outer modifier set for it.
    return [overrides = VelinAccessibilityOverrides(reduceTransparency, reduceMotion)](
               ui::EnvironmentValues& environment) { environment.velinAccessibilityOverrides = overrides; };
}

} // namespace corvel
