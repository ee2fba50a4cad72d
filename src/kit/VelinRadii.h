#pragma once
// The corner radii, in points.

#include <vector>

#include "base/JSONValue.h"
#include "kit/KitHash.h"

namespace corvel {

class KitDecoder;

struct VelinRadii {
    double small, medium, large, extraLarge;

    /// 8, 14, 22, 30.
    static const VelinRadii& standard();

    /// The four fields in order.
    std::vector<double> values() const { return {small, medium, large, extraLarge}; }

    JSONValue toJSON() const;
    /// Every member optional: absent or null takes the standard value.
    static VelinRadii decode(const KitDecoder& json);

    friend bool operator==(const VelinRadii&, const VelinRadii&) = default;
    std::size_t hashValue() const { return hashOfFields(small, medium, large, extraLarge); }
};

} // namespace corvel
