#pragma once
// A sensory (haptic) feedback the host plays.

namespace corvel::ui {

struct SensoryFeedback {
    enum class Kind { selection, impact, success, warning, error };
    enum class Weight { light, medium, heavy };

    Kind kind = Kind::selection;
    /// Only for impact.
    Weight weight = Weight::light;
    /// Only for impact, 0 to 1.
    double intensity = 1.0;

    static constexpr SensoryFeedback selection() { return {Kind::selection}; }
    static constexpr SensoryFeedback impact(Weight weight = Weight::light, double intensity = 1.0) {
        return {Kind::impact, weight, intensity};
    }

    friend constexpr bool operator==(const SensoryFeedback&, const SensoryFeedback&) = default;
};

} // namespace corvel::ui
