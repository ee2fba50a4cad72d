/*
 * Describes an animation curve as a value: spring parameters or a fixed-duration ease-in-ease-out,
 * held in one variant so exactly one kind is set. The static factories build each kind, and the
 * defaulted equality compares which alternative is active and then its fields.
 */
#pragma once
// An animation curve: a spring or an ease-in-ease-out of a fixed duration.

#include <variant>

namespace corvel::ui {

struct Animation {
    struct Spring {
        double response;
        double dampingFraction;
        double blendDuration;
        friend constexpr bool operator==(const Spring&, const Spring&) = default;
    };
    struct EaseInOut {
        double duration;
        friend constexpr bool operator==(const EaseInOut&, const EaseInOut&) = default;
    };

    std::variant<Spring, EaseInOut> curve;

    static constexpr Animation spring(double response, double dampingFraction, double blendDuration) {
        return {Spring{response, dampingFraction, blendDuration}};
    }
    static constexpr Animation easeInOut(double duration) { return {EaseInOut{duration}}; }

    friend constexpr bool operator==(const Animation&, const Animation&) = default;
};

} // namespace corvel::ui
