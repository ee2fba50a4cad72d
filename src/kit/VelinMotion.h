#pragma once
// The motion style and the durations of the three speeds, in seconds.

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "kit/KitHash.h"

namespace corvel {

class KitDecoder;

enum class VelinMotionStyle { smooth, snappy, bouncy };
enum class VelinMotionSpeed { fast, standard, slow };

template <> struct RawValues<VelinMotionStyle> {
    static constexpr std::string_view typeName = "VelinMotionStyle";
    static constexpr std::array<std::string_view, 3> texts{"smooth", "snappy", "bouncy"};
};

template <> struct RawValues<VelinMotionSpeed> {
    static constexpr std::string_view typeName = "VelinMotionSpeed";
    static constexpr std::array<std::string_view, 3> texts{"fast", "standard", "slow"};
};

struct VelinMotion {
    VelinMotionStyle style;
    double fast, standard, slow;

    /// smooth, 0.15, 0.25, 0.4 (`standard` is the field of the standard speed).
    static const VelinMotion& standardMotion();

    double duration(VelinMotionSpeed speed) const;

    JSONValue toJSON() const;
    /// Every member optional: absent or null takes the standard value.
    static VelinMotion decode(const KitDecoder& json);

    friend bool operator==(const VelinMotion&, const VelinMotion&) = default;
    std::size_t hashValue() const { return hashOfFields(style, fast, standard, slow); }
};

} // namespace corvel
