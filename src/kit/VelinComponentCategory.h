/*
 * Lists the ten categories a catalogue component is grouped under, together with their text forms.
 */
#pragma once
// The group a component is listed under.

#include "base/RawValues.h"

namespace corvel {

enum class VelinComponentCategory {
    navigation,
    buttons,
    forms,
    selection,
    containers,
    feedback,
    data,
    media,
    maps,
    ai
};

template <> struct RawValues<VelinComponentCategory> {
    static constexpr std::string_view typeName = "VelinComponentCategory";
    // The texts follow the enumerators in the same order, ten each. When a category is added or
    // moved, both lists must change together.
    static constexpr std::array<std::string_view, 10> texts{"navigation", "buttons",  "forms", "selection",
                                                            "containers", "feedback", "data",  "media",
                                                            "maps",       "ai"};
};

} // namespace corvel
