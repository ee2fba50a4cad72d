/*
 * Keeps the standard motion, built once on first use, and maps each speed to its stored duration.
 * It writes all four fields, and reading takes every absent member from the standard motion.
 */
#include "kit/VelinMotion.h"

#include "kit/KitDecoder.h"

namespace corvel {

const VelinMotion& VelinMotion::standardMotion() {
    static const VelinMotion value{VelinMotionStyle::smooth, 0.15, 0.25, 0.4};
    return value;
}

double VelinMotion::duration(VelinMotionSpeed speed) const {
    // The standard speed breaks out to the return after the switch, so it and any value outside
    // the three cases get the standard duration, 0.25 in the standard motion.
    switch (speed) {
    case VelinMotionSpeed::fast:
        return fast;
    case VelinMotionSpeed::standard:
        break;
    case VelinMotionSpeed::slow:
        return slow;
    }
    return standard;
}

JSONValue VelinMotion::toJSON() const {
    return JSONValue::object({{"style", corvel::toJSON(style)},
                              {"fast", JSONValue::number(fast)},
                              {"standard", JSONValue::number(standard)},
                              {"slow", JSONValue::number(slow)}});
}

VelinMotion VelinMotion::decode(const KitDecoder& json) {
    const VelinMotion& fallback = standardMotion();
    return {json.valueOr("style", fallback.style), json.valueOr("fast", fallback.fast),
            json.valueOr("standard", fallback.standard), json.valueOr("slow", fallback.slow)};
}

} // namespace corvel
