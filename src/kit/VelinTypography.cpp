/*
 * Provides the standard typography and converts typography to and from JSON. Decoding falls back,
 * member by member, to the standard value.
 */
#include "kit/VelinTypography.h"

#include "kit/KitDecoder.h"

namespace corvel {

const VelinTypography& VelinTypography::standard() {
    // A function-local static, built once on first use; every caller shares this one instance.
    static const VelinTypography value{VelinFontDesign::default_, VelinFontWeight::semibold,
                                       VelinFontWeight::regular};
    return value;
}

JSONValue VelinTypography::toJSON() const {
    return JSONValue::object({{"design", corvel::toJSON(design)},
                              {"headingWeight", corvel::toJSON(headingWeight)},
                              {"bodyWeight", corvel::toJSON(bodyWeight)}});
}

VelinTypography VelinTypography::decode(const KitDecoder& json) {
    // Each member falls back on its own: {"bodyWeight":"bold"} gives the default design, semibold
    // headings and a bold body.
    const VelinTypography& fallback = standard();
    return {json.valueOr("design", fallback.design), json.valueOr("headingWeight", fallback.headingWeight),
            json.valueOr("bodyWeight", fallback.bodyWeight)};
}

} // namespace corvel
