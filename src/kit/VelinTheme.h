#pragma once
// A theme: a named, self-contained set of design tokens (two palettes,
// typography, spacing, radii, motion, density, material, haptics), and its
// JSON form, the theme file format. Reading whole files, with limits,
// migration and validation, is VelinThemeCodec's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/JSONValue.h"
#include "kit/KitHash.h"
#include "kit/VelinAppearance.h"
#include "kit/VelinDensity.h"
#include "kit/VelinMaterialTokens.h"
#include "kit/VelinMotion.h"
#include "kit/VelinPalette.h"
#include "kit/VelinRadii.h"
#include "kit/VelinSpacing.h"
#include "kit/VelinThemeID.h"
#include "kit/VelinTypography.h"

namespace corvel {

class KitDecoder;

struct VelinTheme {
    int64_t schemaVersion = 1;
    VelinThemeID id;
    std::string name;
    std::string summary;
    VelinAppearance appearance = VelinAppearance::system;
    VelinPalette light;
    VelinPalette dark;
    VelinTypography typography = VelinTypography::standard();
    VelinSpacing spacing = VelinSpacing::standard();
    VelinRadii radii = VelinRadii::standard();
    VelinMotion motion = VelinMotion::standardMotion();
    VelinDensity density = VelinDensity::regular;
    VelinMaterialTokens velin = VelinMaterialTokens::standard();
    bool hapticsEnabled = true;

    /// Every field but the schema version, which is 1; nothing is checked.
    /// Arguments left out take the defaults of reading a file.
    VelinTheme(VelinThemeID id, std::string name, std::string summary = "",
               VelinAppearance appearance = VelinAppearance::system, VelinPalette light = {},
               VelinPalette dark = {}, VelinTypography typography = VelinTypography::standard(),
               VelinSpacing spacing = VelinSpacing::standard(), VelinRadii radii = VelinRadii::standard(),
               VelinMotion motion = VelinMotion::standardMotion(),
               VelinDensity density = VelinDensity::regular,
               VelinMaterialTokens velin = VelinMaterialTokens::standard(), bool hapticsEnabled = true);

    /// `dark` when asked for dark, else `light`.
    const VelinPalette& palette(bool dark) const { return dark ? this->dark : light; }

    /// A copy under another identifier and name; everything else unchanged.
    VelinTheme duplicated(VelinThemeID id, std::string name) const;

    /// All 14 keys ("tint" of the material only when there is one).
    JSONValue toJSON() const;
    /// "id" and "name" required; every other key optional, null reading as
    /// absent; unknown keys ignored. Fields are read in field order, so the
    /// first failing field is the one reported.
    static VelinTheme decode(const KitDecoder& json);

    // The built-in themes and the example themes, each built once, on first
    // use, and kept for the life of the process.
    static const VelinTheme& system();
    static const VelinTheme& crystal();
    static const VelinTheme& obsidian();
    static const VelinTheme& aurora();
    static const VelinTheme& emerald();
    static const VelinTheme& solar();
    static const VelinTheme& ocean();
    static const VelinTheme& neon();
    static const VelinTheme& exampleSenTa();
    static const VelinTheme& exampleOrvale();
    static const VelinTheme& exampleBelArco();
    static const VelinTheme& exampleHalvorn();
    static const VelinTheme& exampleKalde();
    /// The eight built-in themes, `system` first and `neon` last.
    static const std::vector<VelinTheme>& builtIn();
    /// The five example themes, "example-sen-ta" first.
    static const std::vector<VelinTheme>& examples();
    /// The first built-in, then example, theme with this identifier.
    static std::optional<VelinTheme> named(const VelinThemeID& id);

    friend bool operator==(const VelinTheme&, const VelinTheme&) = default;
    std::size_t hashValue() const {
        return hashOfFields(schemaVersion, id, name, summary, appearance, light, dark, typography, spacing,
                            radii, motion, density, velin, hapticsEnabled);
    }
};

} // namespace corvel
