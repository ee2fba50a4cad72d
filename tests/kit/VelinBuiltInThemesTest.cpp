/*
 * Fixes the built-in and example theme lists: their ids and order, each theme's accessor, lookup
 * by id, the values all themes share, the tokens where each built-in differs from the standard,
 * and sample palette colours. allThemes puts the built-in list first and then the examples, and
 * the constants comparison depends on that order.
 */
#include <gtest/gtest.h>
#include <vector>

#include "kit/VelinTheme.h"

namespace corvel {
namespace {

// Collects each theme's raw id in list order.
std::vector<std::string> idsOf(const std::vector<VelinTheme>& themes) {
    std::vector<std::string> ids;
    for (const VelinTheme& theme : themes) {
        ids.push_back(theme.id.rawValue);
    }
    return ids;
}

// Built-in themes come first and the examples follow, so the indexes line up with the constants
// array in the next test.
std::vector<VelinTheme> allThemes() {
    std::vector<VelinTheme> themes = VelinTheme::builtIn();
    themes.insert(themes.end(), VelinTheme::examples().begin(), VelinTheme::examples().end());
    return themes;
}

TEST(VelinBuiltInThemesTest, ListsAndTheirConstants) {
    EXPECT_EQ(idsOf(VelinTheme::builtIn()),
              (std::vector<std::string>{"system", "crystal", "obsidian", "aurora", "emerald", "solar",
                                        "ocean", "neon"}));
    EXPECT_EQ(idsOf(VelinTheme::examples()),
              (std::vector<std::string>{"example-sen-ta", "example-orvale", "example-bel-arco",
                                        "example-halvorn", "example-kalde"}));
    // Lists the accessors in the same order as allThemes, so the loop can compare them pairwise.
    const VelinTheme* constants[] = {
        &VelinTheme::system(),        &VelinTheme::crystal(),        &VelinTheme::obsidian(),
        &VelinTheme::aurora(),        &VelinTheme::emerald(),        &VelinTheme::solar(),
        &VelinTheme::ocean(),         &VelinTheme::neon(),           &VelinTheme::exampleSenTa(),
        &VelinTheme::exampleOrvale(), &VelinTheme::exampleBelArco(), &VelinTheme::exampleHalvorn(),
        &VelinTheme::exampleKalde(),
    };
    const std::vector<VelinTheme> all = allThemes();
    // ASSERT stops the test if the counts differ, so the index loop cannot read past the end of
    // constants.
    ASSERT_EQ(all.size(), std::size(constants));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(*constants[i], all[i]) << all[i].id.rawValue;
    }
    EXPECT_EQ(VelinTheme::system().name, "System");
    EXPECT_EQ(VelinTheme::system().summary,
              "System colours and accent. The safest choice inside an existing app.");
    EXPECT_EQ(VelinTheme::neon().summary, "High-energy violet, magenta and cyan for games.");
    EXPECT_EQ(VelinTheme::exampleBelArco().name, "Bel Arco (example)");
}

TEST(VelinBuiltInThemesTest, NamedLooksUpBuiltInThenExampleThemes) {
    EXPECT_EQ(VelinTheme::named("system"), VelinTheme::system());
    EXPECT_EQ(VelinTheme::named("neon"), VelinTheme::neon());
    EXPECT_EQ(VelinTheme::named("example-kalde"), VelinTheme::exampleKalde());
    // named matches ids exactly. Wrong case, a trailing space, the empty string and a bare prefix
    // all give nullopt.
    for (const char* missing : {"Ocean", "ocean ", "nothing", "", "example"}) {
        EXPECT_EQ(VelinTheme::named(missing), std::nullopt) << missing;
    }
}

TEST(VelinBuiltInThemesTest, CommonValues) {
    for (const VelinTheme& theme : allThemes()) {
        SCOPED_TRACE(theme.id.rawValue);
        EXPECT_TRUE(theme.id.isValid());
        EXPECT_EQ(theme.schemaVersion, 1);
        EXPECT_EQ(theme.appearance, VelinAppearance::system);
        EXPECT_TRUE(theme.hapticsEnabled);
        EXPECT_EQ(theme.spacing, VelinSpacing::standard());
        for (const VelinPalette* palette : {&theme.light, &theme.dark}) {
            // Every defined colour in both palettes must be fully opaque.
            for (const auto& [role, colour] : palette->storage) {
                EXPECT_EQ(colour.alpha(), 1.0);
            }
        }
    }
    // The system theme defines no colours at all.
    EXPECT_TRUE(VelinTheme::system().light.isEmpty());
    EXPECT_TRUE(VelinTheme::system().dark.isEmpty());
    // Starting at 1 skips system, the first built-in. Every other built-in defines 12 tokens in
    // each palette.
    for (std::size_t i = 1; i < VelinTheme::builtIn().size(); ++i) {
        const VelinTheme& theme = VelinTheme::builtIn()[i];
        EXPECT_EQ(theme.light.definedTokens().size(), 12u) << theme.id.rawValue;
        EXPECT_EQ(theme.dark.definedTokens().size(), 12u) << theme.id.rawValue;
    }
    const std::vector<VelinColorToken> exampleRoles{VelinColorToken::primary, VelinColorToken::accent,
                                                    VelinColorToken::focusRing};
    for (const VelinTheme& theme : VelinTheme::examples()) {
        SCOPED_TRACE(theme.id.rawValue);
        EXPECT_EQ(theme.summary,
                  "Illustrative palette for documentation. Not the product's actual brand colours.");
        for (const VelinPalette* palette : {&theme.light, &theme.dark}) {
            // definedTokens is compared as an ordered list, so each example palette defines
            // exactly primary, accent and focusRing, in that order. Its focus ring also equals its
            // primary.
            EXPECT_EQ(palette->definedTokens(), exampleRoles);
            EXPECT_EQ((*palette)[VelinColorToken::focusRing], (*palette)[VelinColorToken::primary]);
        }
    }
}

TEST(VelinBuiltInThemesTest, TokensThatDifferFromTheStandard) {
    using Font = VelinFontWeight;
    using Design = VelinFontDesign;
    const VelinTypography standardType = VelinTypography::standard();
    const VelinRadii standardRadii = VelinRadii::standard();
    const VelinMotion standardMotion = VelinMotion::standardMotion();
    const VelinMaterialTokens plain = VelinMaterialTokens::standard();
    struct Case {
        const VelinTheme& theme;
        VelinTypography typography;
        VelinRadii radii;
        VelinMotion motion;
        VelinDensity density;
        VelinMaterialTokens velin;
    };
    // One row per built-in theme in list order. Each row gives the typography, radii, motion,
    // density and material tokens that theme must have.
    const Case cases[] = {
        {VelinTheme::system(), standardType, standardRadii, standardMotion, VelinDensity::regular, plain},
        {VelinTheme::crystal(), standardType, standardRadii, standardMotion, VelinDensity::regular, plain},
        {VelinTheme::obsidian(), standardType, {6, 12, 18, 26}, standardMotion, VelinDensity::regular, plain},
        {VelinTheme::aurora(),
         {Design::rounded, Font::semibold, Font::regular},
         standardRadii,
         {VelinMotionStyle::snappy, 0.15, 0.25, 0.4},
         VelinDensity::regular,
         {VelinVariant::regular, VelinColorToken::primary}},
        {VelinTheme::emerald(), standardType, standardRadii, standardMotion, VelinDensity::comfortable,
         plain},
        {VelinTheme::solar(),
         {Design::serif, Font::semibold, Font::regular},
         standardRadii,
         standardMotion,
         VelinDensity::regular,
         plain},
        {VelinTheme::ocean(),
         standardType,
         standardRadii,
         standardMotion,
         VelinDensity::regular,
         {VelinVariant::regular, VelinColorToken::accent}},
        {VelinTheme::neon(),
         {Design::rounded, Font::bold, Font::regular},
         standardRadii,
         {VelinMotionStyle::bouncy, 0.15, 0.25, 0.4},
         VelinDensity::regular,
         {VelinVariant::regular, VelinColorToken::primary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.id.rawValue);
        EXPECT_EQ(c.theme.typography, c.typography);
        EXPECT_EQ(c.theme.radii, c.radii);
        EXPECT_EQ(c.theme.motion, c.motion);
        EXPECT_EQ(c.theme.density, c.density);
        EXPECT_EQ(c.theme.velin, c.velin);
    }
    for (const VelinTheme& theme : VelinTheme::examples()) {
        // The copy takes the new id and name and keeps the summary and both palettes. It must
        // equal a theme built from just those values with system appearance.
        EXPECT_EQ(theme.duplicated("x", "X"),
                  VelinTheme("x", "X", theme.summary, VelinAppearance::system, theme.light, theme.dark));
    }
}

TEST(VelinBuiltInThemesTest, PaletteSamples) {
    struct Cell {
        const VelinTheme& theme;
        bool dark;
        VelinColorToken role;
        const char* hex;
    };
    const Cell cells[] = {
        {VelinTheme::crystal(), false, VelinColorToken::primary, "#18181B"},
        {VelinTheme::crystal(), true, VelinColorToken::primary, "#E5E7EB"},
        {VelinTheme::obsidian(), true, VelinColorToken::focusRing, "#D4D4D8"},
        {VelinTheme::aurora(), false, VelinColorToken::accent, "#DB2777"},
        {VelinTheme::emerald(), true, VelinColorToken::surface, "#064E3B"},
        {VelinTheme::solar(), false, VelinColorToken::textSecondary, "#9A3412"},
        {VelinTheme::ocean(), true, VelinColorToken::background, "#051D2E"},
        {VelinTheme::neon(), true, VelinColorToken::secondary, "#00FFFF"},
        {VelinTheme::neon(), false, VelinColorToken::separator, "#E9D5FF"},
        {VelinTheme::exampleSenTa(), false, VelinColorToken::accent, "#B45309"},
        {VelinTheme::exampleHalvorn(), true, VelinColorToken::primary, "#CBD5E1"},
    };
    for (const Cell& cell : cells) {
        // palette(true) picks the dark palette. Indexing it by role gives an optional, which is
        // empty for an undefined role.
        const auto colour = cell.theme.palette(cell.dark)[cell.role];
        ASSERT_TRUE(colour.has_value()) << cell.theme.id.rawValue;
        // hexString must give the colour as # followed by six uppercase hex digits.
        EXPECT_EQ(colour->hexString(), cell.hex) << cell.theme.id.rawValue << " " << rawValue(cell.role);
    }
}

} // namespace
} // namespace corvel
