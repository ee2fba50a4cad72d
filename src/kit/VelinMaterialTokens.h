#pragma once
// The material: the translucent surface style, with an optional tint role.

#include <optional>

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "kit/KitHash.h"
#include "kit/VelinColorToken.h"

namespace corvel {

class KitDecoder;

enum class VelinVariant { regular, clear };

template <> struct RawValues<VelinVariant> {
    static constexpr std::string_view typeName = "VelinVariant";
    static constexpr std::array<std::string_view, 2> texts{"regular", "clear"};
};

struct VelinMaterialTokens {
    VelinVariant variant;
    std::optional<VelinColorToken> tint;

    /// regular, no tint.
    static const VelinMaterialTokens& standard();

    /// "tint" only when there is one.
    JSONValue toJSON() const;
    /// Every member optional: absent or null takes the standard value.
    static VelinMaterialTokens decode(const KitDecoder& json);

    friend bool operator==(const VelinMaterialTokens&, const VelinMaterialTokens&) = default;
    std::size_t hashValue() const { return hashOfFields(variant, tint); }
};

} // namespace corvel
