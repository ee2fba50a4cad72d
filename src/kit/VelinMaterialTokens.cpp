/*
 * Writes and reads material tokens, taking each member that is missing from the standard material,
 * which is regular and untinted.
 */
#include "kit/VelinMaterialTokens.h"

#include "kit/KitDecoder.h"

namespace corvel {

const VelinMaterialTokens& VelinMaterialTokens::standard() {
    static const VelinMaterialTokens value{VelinVariant::regular, std::nullopt};
    return value;
}

JSONValue VelinMaterialTokens::toJSON() const {
    JSONValue::Object members{{"variant", corvel::toJSON(variant)}};
    if (tint) {
        members.emplace("tint", corvel::toJSON(*tint));
    }
    return JSONValue(std::move(members));
}

VelinMaterialTokens VelinMaterialTokens::decode(const KitDecoder& json) {
    // A tint found here is decoded as a colour token and fails on an unknown one; when there is
    // none, the material stays untinted whatever its variant.
    const auto tint = json.ifPresent("tint");
    return {json.valueOr("variant", standard().variant),
            tint ? std::optional(tint->enumeration<VelinColorToken>()) : std::nullopt};
}

} // namespace corvel
