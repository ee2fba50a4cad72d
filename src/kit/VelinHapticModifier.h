#pragma once
// Haptics tied to a value: each change of the trigger value plays the
// haptic's feedback when the modifier is enabled, and nothing otherwise.

#include <concepts>
#include <optional>
#include <utility>

#include "kit/VelinHaptic.h"

namespace corvel {

template <std::equality_comparable Trigger> class VelinHapticModifier {
  public:
    VelinHapticModifier(VelinHaptic haptic, bool isEnabled, Trigger trigger)
        : haptic_(haptic), isEnabled_(isEnabled), trigger_(std::move(trigger)) {}

    /// The view's new trigger value: the feedback to play, if any.
    std::optional<ui::SensoryFeedback> update(Trigger trigger) {
        if (trigger == trigger_) {
            return std::nullopt;
        }
        trigger_ = std::move(trigger);
        if (!isEnabled_) {
            return std::nullopt;
        }
        return sensoryFeedback(haptic_);
    }

  private:
    VelinHaptic haptic_;
    bool isEnabled_;
    Trigger trigger_;
};

/// The modifier for a view whose trigger value is `trigger` now.
template <std::equality_comparable Trigger>
VelinHapticModifier<Trigger> velinHaptic(VelinHaptic haptic, bool isEnabled, Trigger trigger) {
    return VelinHapticModifier<Trigger>(haptic, isEnabled, std::move(trigger));
}

} // namespace corvel
