#pragma once
// The spacing scale, in points.

#include <vector>

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "kit/KitHash.h"

namespace corvel {

class KitDecoder;

enum class VelinSpacingStep { xxs, xs, sm, md, lg, xl, xxl };

template <> struct RawValues<VelinSpacingStep> {
    static constexpr std::string_view typeName = "VelinSpacingStep";
    static constexpr std::array<std::string_view, 7> texts{"xxs", "xs", "sm", "md", "lg", "xl", "xxl"};
};

struct VelinSpacing {
    double xxs, xs, sm, md, lg, xl, xxl;

    /// 4, 8, 12, 16, 24, 32, 48.
    static const VelinSpacing& standard();

    double operator[](VelinSpacingStep step) const;
    /// The seven fields, xxs first.
    std::vector<double> values() const;
    /// Every field times the factor, rounded to a whole number, halves away from zero.
    VelinSpacing scaled(double factor) const;

    JSONValue toJSON() const;
    /// Every member optional: absent or null takes the standard value.
    static VelinSpacing decode(const KitDecoder& json);

    friend bool operator==(const VelinSpacing&, const VelinSpacing&) = default;
    std::size_t hashValue() const { return hashOfFields(xxs, xs, sm, md, lg, xl, xxl); }
};

} // namespace corvel
