#pragma once
// How a component is built. The registry accepts the same four raw values for
// its components' kinds.

#include "kit/EnumCases.h"

namespace corvel {

enum class VelinComponentKind { nativeWrapper, customVelin, contentComponent, primitive };

template <> struct EnumCases<VelinComponentKind> {
    static constexpr RawValues<VelinComponentKind, 4> table{{{
        {VelinComponentKind::nativeWrapper, "native-wrapper"},
        {VelinComponentKind::customVelin, "custom-velin"},
        {VelinComponentKind::contentComponent, "content-component"},
        {VelinComponentKind::primitive, "primitive"},
    }}};
};

} // namespace corvel
