#pragma once
// The platforms the kit's components run on.

#include "base/RawValues.h"

namespace corvel {

enum class VelinPlatform { iOS, iPadOS, macOS };

template <> struct RawValues<VelinPlatform> {
    static constexpr std::string_view typeName = "VelinPlatform";
    static constexpr std::array<std::string_view, 3> texts{"iOS", "iPadOS", "macOS"};
};

/// `current` of the platforms: the one this library is built for, the desktop one.
constexpr VelinPlatform currentPlatform() {
    return VelinPlatform::macOS;
}

} // namespace corvel
