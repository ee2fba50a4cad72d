#pragma once
// A colour as a view asks for it: fixed sRGB components, or a named or
// desktop system colour whose components depend on the environment.

#include <variant>

#include "kit/UIEnvironment.h"

namespace corvel::ui {

struct Color {
    /// Non-linear sRGB components and straight opacity, each 0 to 1.
    struct Resolved {
        double red = 0;
        double green = 0;
        double blue = 0;
        double opacity = 1;
        friend bool operator==(const Resolved&, const Resolved&) = default;
    };
    enum class Named { accentColor, primary, secondary, red, green, orange, white };
    /// The desktop system colours of window and control backgrounds and separators.
    enum class System { windowBackground, controlBackground, separator };

    std::variant<Resolved, Named, System> value;

    static Color sRGB(double red, double green, double blue, double opacity = 1) {
        return {Resolved{red, green, blue, opacity}};
    }
    static Color named(Named name) { return {name}; }
    static Color system(System name) { return {name}; }

    /// The components in the environment's colour scheme.
    Resolved resolve(const EnvironmentValues& environment) const;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace corvel::ui
