/*
 * Builds, copies, writes and reads a theme. The constructor takes every field but the schema
 * version. `decode` starts from a theme holding only the identifier and name, then overwrites each
 * remaining field from the JSON or its default. `toJSON` writes those same fields under the same
 * keys.
 */
#include "kit/VelinTheme.h"

#include "kit/KitDecoder.h"

namespace corvel {

VelinTheme::VelinTheme(VelinThemeID id, std::string name, std::string summary, VelinAppearance appearance,
                       VelinPalette light, VelinPalette dark, VelinTypography typography,
                       VelinSpacing spacing, VelinRadii radii, VelinMotion motion, VelinDensity density,
                       VelinMaterialTokens velin, bool hapticsEnabled)
    : id(std::move(id)), name(std::move(name)), summary(std::move(summary)), appearance(appearance),
      light(std::move(light)), dark(std::move(dark)), typography(typography), spacing(spacing), radii(radii),
      motion(motion), density(density), velin(velin), hapticsEnabled(hapticsEnabled) {}

VelinTheme VelinTheme::duplicated(VelinThemeID newID, std::string newName) const {
    // The copy keeps the schema version, summary, palettes and every other token; only the
    // identifier and name change.
    VelinTheme copy = *this;
    copy.id = std::move(newID);
    copy.name = std::move(newName);
    return copy;
}

JSONValue VelinTheme::toJSON() const {
    return JSONValue::object({
        {"schemaVersion", JSONValue(schemaVersion)},
        {"id", JSONValue(id.rawValue)},
        {"name", JSONValue(name)},
        {"summary", JSONValue(summary)},
        {"appearance", corvel::toJSON(appearance)},
        {"light", light.toJSON()},
        {"dark", dark.toJSON()},
        {"typography", typography.toJSON()},
        {"spacing", spacing.toJSON()},
        {"radii", radii.toJSON()},
        {"motion", motion.toJSON()},
        {"density", corvel::toJSON(density)},
        {"velin", velin.toJSON()},
        {"hapticsEnabled", JSONValue(hapticsEnabled)},
    });
}

VelinTheme VelinTheme::decode(const KitDecoder& json) {
    // An absent version reads as 1, the value the constructor leaves. A present one is read as a
    // whole number, but its range is not checked here; the codec checks it before calling decode.
    const auto schema = json.ifPresent("schemaVersion");
    const int64_t schemaVersion = schema ? schema->wholeNumber() : 1;
    std::string id = json.required("id").string();
    std::string name = json.required("name").string();
    // Built with only the identifier and name, so every other field holds the constructor's
    // default until overwritten below. Reading id and name first makes their failures the first
    // ones reported.
    VelinTheme theme(std::move(id), std::move(name));
    theme.schemaVersion = schemaVersion;
    theme.summary = json.valueOr<std::string>("summary", "");
    theme.appearance = json.valueOr("appearance", VelinAppearance::system);
    theme.light = json.valueOr("light", VelinPalette());
    theme.dark = json.valueOr("dark", VelinPalette());
    theme.typography = json.valueOr("typography", VelinTypography::standard());
    theme.spacing = json.valueOr("spacing", VelinSpacing::standard());
    theme.radii = json.valueOr("radii", VelinRadii::standard());
    theme.motion = json.valueOr("motion", VelinMotion::standardMotion());
    theme.density = json.valueOr("density", VelinDensity::regular);
    theme.velin = json.valueOr("velin", VelinMaterialTokens::standard());
    const auto haptics = json.ifPresent("hapticsEnabled");
    theme.hapticsEnabled = haptics ? haptics->boolean() : true;
    return theme;
}

} // namespace corvel
