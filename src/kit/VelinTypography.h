#pragma once
// The typography choices of a theme: the font design and the weights of
// headings and body text; and the roles text plays.

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "kit/KitHash.h"

namespace corvel {

class KitDecoder;

enum class VelinFontDesign { default_, rounded, serif, monospaced };
enum class VelinFontWeight { regular, medium, semibold, bold };
enum class VelinTextRole { largeTitle, title, headline, body, callout, caption, monospacedValue };

template <> struct RawValues<VelinFontDesign> {
    static constexpr std::string_view typeName = "VelinFontDesign";
    static constexpr std::array<std::string_view, 4> texts{"default", "rounded", "serif", "monospaced"};
};

template <> struct RawValues<VelinFontWeight> {
    static constexpr std::string_view typeName = "VelinFontWeight";
    static constexpr std::array<std::string_view, 4> texts{"regular", "medium", "semibold", "bold"};
};

template <> struct RawValues<VelinTextRole> {
    static constexpr std::string_view typeName = "VelinTextRole";
    static constexpr std::array<std::string_view, 7> texts{"largeTitle", "title",   "headline",       "body",
                                                           "callout",    "caption", "monospacedValue"};
};

struct VelinTypography {
    VelinFontDesign design;
    VelinFontWeight headingWeight, bodyWeight;

    /// default, semibold, regular.
    static const VelinTypography& standard();

    JSONValue toJSON() const;
    /// Every member optional: absent or null takes the standard value.
    static VelinTypography decode(const KitDecoder& json);

    friend bool operator==(const VelinTypography&, const VelinTypography&) = default;
    std::size_t hashValue() const { return hashOfFields(design, headingWeight, bodyWeight); }
};

} // namespace corvel
