/*
 * Writes the four radii as a JSON object keyed by field name, with extraLarge in camel case, and
 * reads them back, taking each absent member from the standard radii, which are built once on
 * first use.
 */
#include "kit/VelinRadii.h"

#include "kit/KitDecoder.h"

namespace corvel {

const VelinRadii& VelinRadii::standard() {
    static const VelinRadii value{8, 14, 22, 30};
    return value;
}

JSONValue VelinRadii::toJSON() const {
    return JSONValue::object({{"small", JSONValue::number(small)},
                              {"medium", JSONValue::number(medium)},
                              {"large", JSONValue::number(large)},
                              {"extraLarge", JSONValue::number(extraLarge)}});
}

VelinRadii VelinRadii::decode(const KitDecoder& json) {
    const VelinRadii& fallback = standard();
    return {json.valueOr("small", fallback.small), json.valueOr("medium", fallback.medium),
            json.valueOr("large", fallback.large), json.valueOr("extraLarge", fallback.extraLarge)};
}

} // namespace corvel
