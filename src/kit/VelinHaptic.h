#pragma once
// The kit's haptic events and the sensory feedback each one plays.

#include "base/RawValues.h"
#include "kit/UISensoryFeedback.h"

namespace corvel {

enum class VelinHaptic { selection, impact, success, warning, error };

template <> struct RawValues<VelinHaptic> {
    static constexpr std::string_view typeName = "VelinHaptic";
    static constexpr std::array<std::string_view, 5> texts{"selection", "impact", "success", "warning",
                                                           "error"};
};

/// The feedback of the same name (impact with the default weight and intensity).
constexpr ui::SensoryFeedback sensoryFeedback(VelinHaptic haptic) {
    using Kind = ui::SensoryFeedback::Kind;
    switch (haptic) {
    case VelinHaptic::selection:
        return ui::SensoryFeedback::selection();
    case VelinHaptic::impact:
        return ui::SensoryFeedback::impact();
    case VelinHaptic::success:
        return ui::SensoryFeedback{Kind::success};
    case VelinHaptic::warning:
        return ui::SensoryFeedback{Kind::warning};
    case VelinHaptic::error:
        break;
    }
    return ui::SensoryFeedback{Kind::error};
}

} // namespace corvel
