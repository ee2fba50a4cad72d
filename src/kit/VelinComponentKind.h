#pragma once
// How a component is built. The registry accepts the same four raw values for
// its components' kinds.

#include "base/RawValues.h"

namespace corvel {

enum class VelinComponentKind { nativeWrapper, customVelin, contentComponent, primitive };

template <> struct RawValues<VelinComponentKind> {
    static constexpr std::string_view typeName = "VelinComponentKind";
    static constexpr std::array<std::string_view, 4> texts{"native-wrapper", "custom-velin",
                                                           "content-component", "primitive"};
};

} // namespace corvel
