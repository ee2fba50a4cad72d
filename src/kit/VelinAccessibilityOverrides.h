#pragma once
// Accessibility settings forced for part of the view tree; none follows the
// system setting.

#include <optional>

namespace corvel {

struct VelinAccessibilityOverrides {
    std::optional<bool> reduceTransparency;
    std::optional<bool> reduceMotion;

    VelinAccessibilityOverrides() = default;
    VelinAccessibilityOverrides(std::optional<bool> reduceTransparency, std::optional<bool> reduceMotion)
        : reduceTransparency(reduceTransparency), reduceMotion(reduceMotion) {}

    /// Both fields none.
    static const VelinAccessibilityOverrides& none() {
        static const VelinAccessibilityOverrides value;
        return value;
    }

    friend bool operator==(const VelinAccessibilityOverrides&, const VelinAccessibilityOverrides&) = default;
};

} // namespace corvel
