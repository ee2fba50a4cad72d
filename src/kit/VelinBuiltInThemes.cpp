// The themes the kit carries: eight built-in themes and five example themes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kit/VelinTheme.h"

namespace corvel {
namespace {

// Positions in the two lists.
namespace slot {
// Positions in the built-in list. makeBuiltIn must push themes in this order, because system(),
// crystal() and the other accessors index builtIn() by these values. builtInCount is the length of
// the list. system is 0 and has no column in kPalettes, so a coloured theme's column is its slot
// minus crystal.
enum BuiltIn : std::size_t { system, crystal, obsidian, aurora, emerald, solar, ocean, neon, builtInCount };
// Positions in the example list; the rows of kExamples must be in this order, since exampleSenTa()
// and the others index examples() by these values.
enum Example : std::size_t { senTa, orvale, belArco, halvorn, kalde, exampleCount };
} // namespace slot
using slot::BuiltIn;

/// 0xRRGGBB in the light palette, then in the dark one.
using ColourPair = std::pair<uint32_t, uint32_t>;

// One semantic role with a light and dark hex pair for each coloured theme. Column 0 is crystal
// and column 6 is neon.
struct RoleColours {
    // Each row sets only its own role, so the order of the rows does not change the palettes built
    // from them.
    VelinColorToken role;
    /// One cell per coloured built-in theme, crystal to neon.
    std::array<ColourPair, 7> themes;
};

// Every role is defined in both palettes of the seven coloured themes.
constexpr std::array<RoleColours, 12> kPalettes{{
    {VelinColorToken::primary,
     {{{0x18181B, 0xE5E7EB},
       {0x18181B, 0xD4D4D8},
       {0x4F46E5, 0x818CF8},
       {0x065F46, 0x10B981},
       {0xC2410C, 0xF59E0B},
       {0x0369A1, 0x0EA5E9},
       {0x9333EA, 0xA855F7}}}},
    {VelinColorToken::secondary,
     {{{0x64748B, 0xAAB9CC},
       {0x52525B, 0xA1A1AA},
       {0x7C3AED, 0xA78BFA},
       {0x047857, 0x6EE7B7},
       {0xB45309, 0xFCD34D},
       {0x0284C7, 0x7DD3FC},
       {0xA21CAF, 0x00FFFF}}}},
    {VelinColorToken::accent,
     {{{0x475569, 0xAAB9CC},
       {0x27272A, 0xD4D4D8},
       {0xDB2777, 0x22D3EE},
       {0x059669, 0x6EE7B7},
       {0xD97706, 0xFB923C},
       {0x0284C7, 0x7DD3FC},
       {0xDB0070, 0xFF0080}}}},
    {VelinColorToken::destructive,
     {{{0xB91C1C, 0xF87171},
       {0xB91C1C, 0xF87171},
       {0xDC2626, 0xFB7185},
       {0xB91C1C, 0xFCA5A5},
       {0xB91C1C, 0xFCA5A5},
       {0xB91C1C, 0xFCA5A5},
       {0xBE123C, 0xFF6B8B}}}},
    {VelinColorToken::success,
     {{{0x15803D, 0x4ADE80},
       {0x166534, 0x4ADE80},
       {0x047857, 0x34D399},
       {0x047857, 0x6EE7B7},
       {0x3F6212, 0xBEF264},
       {0x047857, 0x6EE7B7},
       {0x4D7C0F, 0xBEF264}}}},
    {VelinColorToken::warning,
     {{{0xB45309, 0xFBBF24},
       {0x92400E, 0xFBBF24},
       {0xB45309, 0xFBBF24},
       {0x92400E, 0xFCD34D},
       {0xB45309, 0xFCD34D},
       {0xB45309, 0xFCD34D},
       {0xA16207, 0xFDE047}}}},
    {VelinColorToken::background,
     {{{0xFFFFFF, 0x0F1115},
       {0xFAFAFA, 0x09090B},
       {0xFAFAFF, 0x0E0B1F},
       {0xECFDF5, 0x03261D},
       {0xFFFBEB, 0x1C0F07},
       {0xF0F9FF, 0x051D2E},
       {0xFAF5FF, 0x090014}}}},
    {VelinColorToken::surface,
     {{{0xF3F4F6, 0x1B1E24},
       {0xEFEFF1, 0x18181B},
       {0xF0EFFE, 0x1A1633},
       {0xD5F5E6, 0x064E3B},
       {0xFEF3C7, 0x2E1709},
       {0xE0F2FE, 0x082F49},
       {0xF3E8FF, 0x170B2B}}}},
    {VelinColorToken::textPrimary,
     {{{0x18181B, 0xF4F4F5},
       {0x09090B, 0xFAFAFA},
       {0x1E1B4B, 0xF5F3FF},
       {0x064E3B, 0xECFDF5},
       {0x7C2D12, 0xFFFBEB},
       {0x082F49, 0xF0F9FF},
       {0x090014, 0xFAF5FF}}}},
    {VelinColorToken::textSecondary,
     {{{0x52525B, 0xAAB9CC},
       {0x52525B, 0xA1A1AA},
       {0x4C4A73, 0xC4B5FD},
       {0x065F46, 0xA7F3D0},
       {0x9A3412, 0xFCD34D},
       {0x075985, 0x7DD3FC},
       {0x581C87, 0xD8B4FE}}}},
    {VelinColorToken::separator,
     {{{0xE5E7EB, 0x2E333B},
       {0xD4D4D8, 0x27272A},
       {0xDDD9FB, 0x2E2A52},
       {0xA7E8CB, 0x065F46},
       {0xFDE68A, 0x7C2D12},
       {0xBAE6FD, 0x0C4A6E},
       {0xE9D5FF, 0x3B1D63}}}},
    {VelinColorToken::focusRing,
     {{{0x64748B, 0xAAB9CC},
       {0x52525B, 0xD4D4D8},
       {0x6366F1, 0x22D3EE},
       {0x059669, 0x6EE7B7},
       {0xEA580C, 0xFCD34D},
       {0x0369A1, 0x7DD3FC},
       {0x9333EA, 0x00FFFF}}}},
}};

/// The light or dark palette of a coloured built-in theme.
VelinPalette builtInPalette(BuiltIn theme, bool dark) {
    // Fills the palette one role per row of kPalettes, so all twelve roles are set.
    VelinPalette palette;
    for (const RoleColours& row : kPalettes) {
        // Column is slot minus crystal. For example aurora (3) minus crystal (1) gives 2, whose
        // primary pair is 0x4F46E5 light and 0x818CF8 dark. Callers must not pass system, which
        // has no column; builtInTheme checks for it.
        const ColourPair& cell = row.themes[theme - slot::crystal];
        // Takes the second value of the pair for the dark palette and the first for the light one.
        palette.set(row.role, VelinRGBA::fromRGB(dark ? cell.second : cell.first, 1));
    }
    return palette;
}

// Builds a theme with the given id, name and summary. The system slot keeps the light and dark
// palettes the VelinTheme constructor gives; every other slot gets both palettes from kPalettes.
VelinTheme builtInTheme(BuiltIn index, VelinThemeID id, std::string name, std::string summary) {
    VelinTheme theme(std::move(id), std::move(name), std::move(summary));
    if (index != slot::system) {
        theme.light = builtInPalette(index, false);
        theme.dark = builtInPalette(index, true);
    }
    return theme;
}

// Builds the eight built-in themes in slot order, then overrides single settings by slot index.
// Those indices are valid only because the vector was filled in slot order just before.
std::vector<VelinTheme> makeBuiltIn() {
    std::vector<VelinTheme> themes;
    themes.reserve(slot::builtInCount);
    // Each push must follow the slot enum. Swapping two calls would make an accessor such as
    // ocean() return another theme.
    themes.push_back(builtInTheme(slot::system, "system", "System",
                                  "System colours and accent. The safest choice inside an existing app."));
    themes.push_back(builtInTheme(slot::crystal, "crystal", "Crystal", "Minimal, neutral and quiet."));
    themes.push_back(builtInTheme(slot::obsidian, "obsidian", "Obsidian",
                                  "Deep neutral blacks with a restrained highlight."));
    themes.push_back(builtInTheme(slot::aurora, "aurora", "Aurora",
                                  "Indigo, violet and cyan for forward-looking interfaces."));
    themes.push_back(
        builtInTheme(slot::emerald, "emerald", "Emerald", "Greens drawn from foliage, calm and legible."));
    themes.push_back(builtInTheme(slot::solar, "solar", "Solar", "Warm ambers and burnt orange."));
    themes.push_back(
        builtInTheme(slot::ocean, "ocean", "Ocean", "Maritime blues from shallow to deep water."));
    themes.push_back(
        builtInTheme(slot::neon, "neon", "Neon", "High-energy violet, magenta and cyan for games."));

    // Only the fields assigned here differ from what the constructor gives; crystal and the system
    // theme keep every default.
    themes[slot::obsidian].radii = {6, 12, 18, 26};
    themes[slot::aurora].typography = {VelinFontDesign::rounded, VelinFontWeight::semibold,
                                       VelinFontWeight::regular};
    // Aurora and neon share the durations 0.15, 0.25 and 0.4 and differ only in motion style,
    // snappy against bouncy.
    themes[slot::aurora].motion = {VelinMotionStyle::snappy, 0.15, 0.25, 0.4};
    // The velin setting pairs a variant with a colour role: aurora and neon use primary, ocean
    // uses accent.
    themes[slot::aurora].velin = {VelinVariant::regular, VelinColorToken::primary};
    themes[slot::emerald].density = VelinDensity::comfortable;
    themes[slot::solar].typography = {VelinFontDesign::serif, VelinFontWeight::semibold,
                                      VelinFontWeight::regular};
    themes[slot::ocean].velin = {VelinVariant::regular, VelinColorToken::accent};
    themes[slot::neon].typography = {VelinFontDesign::rounded, VelinFontWeight::bold,
                                     VelinFontWeight::regular};
    themes[slot::neon].motion = {VelinMotionStyle::bouncy, 0.15, 0.25, 0.4};
    themes[slot::neon].velin = {VelinVariant::regular, VelinColorToken::primary};
    return themes;
}

// An example theme supplies only a primary and an accent colour for each palette.
struct ExampleRow {
    const char* id;
    const char* name;
    uint32_t lightPrimary, lightAccent, darkPrimary, darkAccent;
};

// Row order must match slot::Example. Each row holds the id, the display name, then the light
// primary, light accent, dark primary and dark accent.
constexpr std::array<ExampleRow, slot::exampleCount> kExamples{{
    {"example-sen-ta", "Sen-Ta (example)", 0x0F766E, 0xB45309, 0x2DD4BF, 0xFBBF24},
    {"example-orvale", "ORVALE (example)", 0x1E3A8A, 0xB91C1C, 0x93C5FD, 0xFCA5A5},
    {"example-bel-arco", "Bel Arco (example)", 0x15803D, 0xC2410C, 0x4ADE80, 0xFB923C},
    {"example-halvorn", "Halvorn (example)", 0x334155, 0x0369A1, 0xCBD5E1, 0x38BDF8},
    {"example-kalde", "KALDE (example)", 0x6D28D9, 0x0E7490, 0xC4B5FD, 0x67E8F9},
}};

/// Primary, accent, and a focus ring in the primary colour.
VelinPalette examplePalette(uint32_t primary, uint32_t accent) {
    // Only three roles are set here; every other role stays as a new VelinPalette has it.
    VelinPalette palette;
    palette.set(VelinColorToken::primary, VelinRGBA::fromRGB(primary, 1));
    palette.set(VelinColorToken::accent, VelinRGBA::fromRGB(accent, 1));
    palette.set(VelinColorToken::focusRing, VelinRGBA::fromRGB(primary, 1));
    return palette;
}

// Builds the five example themes in kExamples order. Each uses VelinAppearance::system, so it
// follows the surrounding colour scheme, and all five share one summary text.
std::vector<VelinTheme> makeExamples() {
    std::vector<VelinTheme> themes;
    themes.reserve(slot::exampleCount);
    for (const ExampleRow& row : kExamples) {
        // Passes the id, name, summary and appearance, then the light palette and then the dark
        // palette.
        themes.emplace_back(row.id, row.name,
                            "Illustrative palette for documentation. Not the product's actual brand colours.",
                            VelinAppearance::system, examplePalette(row.lightPrimary, row.lightAccent),
                            examplePalette(row.darkPrimary, row.darkAccent));
    }
    return themes;
}

} // namespace

// A function-local static is built once, on first call, and C++ makes that initialisation
// thread-safe. The reference stays valid for the rest of the program.
const std::vector<VelinTheme>& VelinTheme::builtIn() {
    static const std::vector<VelinTheme> themes = makeBuiltIn();
    return themes;
}

// Built once on first call, like builtIn().
const std::vector<VelinTheme>& VelinTheme::examples() {
    static const std::vector<VelinTheme> themes = makeExamples();
    return themes;
}

// Each named accessor returns a reference into the shared list, so every call gives the same
// object.
const VelinTheme& VelinTheme::system() {
    return builtIn()[slot::system];
}
const VelinTheme& VelinTheme::crystal() {
    return builtIn()[slot::crystal];
}
const VelinTheme& VelinTheme::obsidian() {
    return builtIn()[slot::obsidian];
}
const VelinTheme& VelinTheme::aurora() {
    return builtIn()[slot::aurora];
}
const VelinTheme& VelinTheme::emerald() {
    return builtIn()[slot::emerald];
}
const VelinTheme& VelinTheme::solar() {
    return builtIn()[slot::solar];
}
const VelinTheme& VelinTheme::ocean() {
    return builtIn()[slot::ocean];
}
const VelinTheme& VelinTheme::neon() {
    return builtIn()[slot::neon];
}
// The example accessors index examples() by slot::Example in the same way.
const VelinTheme& VelinTheme::exampleSenTa() {
    return examples()[slot::senTa];
}
const VelinTheme& VelinTheme::exampleOrvale() {
    return examples()[slot::orvale];
}
const VelinTheme& VelinTheme::exampleBelArco() {
    return examples()[slot::belArco];
}
const VelinTheme& VelinTheme::exampleHalvorn() {
    return examples()[slot::halvorn];
}
const VelinTheme& VelinTheme::exampleKalde() {
    return examples()[slot::kalde];
}

// Searches the built-in themes first and then the examples, and returns a copy of the first theme
// whose id matches. A built-in id therefore hides an example with the same id; with no match the
// result is none.
std::optional<VelinTheme> VelinTheme::named(const VelinThemeID& id) {
    for (const auto* list : {&builtIn(), &examples()}) {
        for (const VelinTheme& theme : *list) {
            if (theme.id == id) {
                return theme;
            }
        }
    }
    return std::nullopt;
}

} // namespace corvel
