#pragma once
// The accessibility settings a view follows: the overrides of the
// environment where set, the system settings otherwise, and the modifier that
// sets the overrides for a subtree.

#include <optional>

#include "kit/UIEnvironment.h"

namespace corvel {

struct VelinAccessibility {
    struct Values {
        bool reduceTransparency = false;
        bool reduceMotion = false;
        friend bool operator==(const Values&, const Values&) = default;
    };

    /// Each field on its own: the override when set, else the system setting.
    static Values read(const ui::EnvironmentValues& environment);
};

/// Replaces the overrides of the subtree, both fields together, with these two.
ui::ViewModifier velinSimulatedAccessibility(std::optional<bool> reduceTransparency,
                                             std::optional<bool> reduceMotion);

} // namespace corvel
