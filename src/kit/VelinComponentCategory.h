#pragma once
// The group a component is listed under.

#include "kit/EnumCases.h"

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

template <> struct EnumCases<VelinComponentCategory> {
    static constexpr RawValues<VelinComponentCategory, 10> table{{{
        {VelinComponentCategory::navigation, "navigation"},
        {VelinComponentCategory::buttons, "buttons"},
        {VelinComponentCategory::forms, "forms"},
        {VelinComponentCategory::selection, "selection"},
        {VelinComponentCategory::containers, "containers"},
        {VelinComponentCategory::feedback, "feedback"},
        {VelinComponentCategory::data, "data"},
        {VelinComponentCategory::media, "media"},
        {VelinComponentCategory::maps, "maps"},
        {VelinComponentCategory::ai, "ai"},
    }}};
};

} // namespace corvel
