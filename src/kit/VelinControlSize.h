#pragma once
// The three sizes of the kit's controls.

#include "base/RawValues.h"

namespace corvel {

enum class VelinControlSize { small, regular, large };

template <> struct RawValues<VelinControlSize> {
    static constexpr std::string_view typeName = "VelinControlSize";
    static constexpr std::array<std::string_view, 3> texts{"small", "regular", "large"};
};

} // namespace corvel
