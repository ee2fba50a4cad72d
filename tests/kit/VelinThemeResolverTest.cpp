/*
 * Tests VelinThemeResolver::resolve, which combines a stored theme with a colour scheme, a
 * contrast setting and a platform into a ResolvedVelinTheme, and checks the accessors of that
 * result. The appearance picks the light or dark palette, and a system appearance follows the
 * scheme. Within that palette, roles with no own colour fall back to host system colours, and
 * increased contrast swaps some roles to the primary text colour. Spacing is scaled by density,
 * fonts follow the typography roles, and animations depend on reduced motion. Most cases resolve
 * through a local helper pinned to iOS, so the platform never changes the colours being compared.
 */
#include <gtest/gtest.h>

#include "kit/VelinSystemColors.h"
#include "kit/VelinThemeResolver.h"
#include "kit/VelinUIConversions.h"

namespace corvel {
namespace {

using Token = VelinColorToken;
using ui::ColorScheme;
using ui::ColorSchemeContrast;

// The two colours onColor chooses between for content drawn on a role; near black is sRGB 11, 11,
// 15.
const ui::Color kWhite = ui::Color::named(ui::Color::Named::white);
const ui::Color kNearBlack = ui::Color::sRGB(11 / 255.0, 11 / 255.0, 15 / 255.0);

// Goes through the same RGBA-to-host conversion the resolver uses, so expected colours compare
// exactly.
ui::Color rgb(uint32_t value) {
    return uiColor(VelinRGBA::fromRGB(value));
}

/// The crystal colours of the roles these tests look at, light then dark.
VelinTheme crystalLike() {
    VelinTheme theme("crystal", "Crystal");
    theme.light = VelinPalette({{Token::primary, VelinRGBA::fromRGB(0x18181B)},
                                {Token::textPrimary, VelinRGBA::fromRGB(0x18181B)},
                                {Token::textSecondary, VelinRGBA::fromRGB(0x52525B)},
                                {Token::separator, VelinRGBA::fromRGB(0xE5E7EB)}});
    theme.dark = VelinPalette({{Token::primary, VelinRGBA::fromRGB(0xE5E7EB)},
                               {Token::textPrimary, VelinRGBA::fromRGB(0xF4F4F5)},
                               {Token::textSecondary, VelinRGBA::fromRGB(0xAAB9CC)},
                               {Token::separator, VelinRGBA::fromRGB(0x2E333B)}});
    return theme;
}

// Defaults to light and standard contrast so each test states only what it varies.
ResolvedVelinTheme resolve(const VelinTheme& theme, ColorScheme scheme = ColorScheme::light,
                           ColorSchemeContrast contrast = ColorSchemeContrast::standard) {
    return VelinThemeResolver::resolve(theme, scheme, contrast, VelinPlatform::iOS);
}

TEST(VelinThemeResolverTest, AppearanceDecidesThePaletteAndSystemFollowsTheScheme) {
    struct Case {
        VelinAppearance appearance;
        ColorScheme scheme;
        bool isDark;
    };
    // A fixed appearance beats the scheme in both directions, and only system follows the scheme.
    const Case cases[] = {
        {VelinAppearance::system, ColorScheme::light, false},
        {VelinAppearance::system, ColorScheme::dark, true},
        {VelinAppearance::light, ColorScheme::light, false},
        {VelinAppearance::light, ColorScheme::dark, false},
        {VelinAppearance::dark, ColorScheme::light, true},
        {VelinAppearance::dark, ColorScheme::dark, true},
    };
    for (const Case& c : cases) {
        VelinTheme theme = crystalLike();
        theme.appearance = c.appearance;
        const ResolvedVelinTheme resolved = VelinThemeResolver::resolve(
            theme, c.scheme, ColorSchemeContrast::increased, VelinPlatform::iPadOS);
        EXPECT_EQ(resolved.isDark, c.isDark) << rawValue(c.appearance) << static_cast<int>(c.scheme);
        EXPECT_EQ(resolved.color(Token::primary), rgb(c.isDark ? 0xE5E7EB : 0x18181B));
        EXPECT_EQ(resolved.theme, theme);
        EXPECT_TRUE(resolved.increasedContrast);
        EXPECT_EQ(resolved.platform, VelinPlatform::iPadOS);
        // Control metrics depend only on the platform, not on the theme or the scheme.
        EXPECT_EQ(resolved.metrics(), VelinControlMetrics(VelinPlatform::iPadOS));
    }
    // The helper's standard contrast leaves the flag off.
    EXPECT_FALSE(resolve(crystalLike()).increasedContrast);
}

// Under increased contrast, secondary text and separators take the textPrimary colour of the
// chosen palette only. Without it they keep their own colour, and without that they fall back to
// the system colour.
TEST(VelinThemeResolverTest, IncreasedContrastGivesSecondaryTextAndSeparatorsThePrimaryTextColour) {
    VelinTheme withoutTextPrimary = crystalLike();
    // With textPrimary and separator both cleared in light, the fallback chain can be followed one
    // step at a time.
    withoutTextPrimary.light.set(Token::textPrimary, std::nullopt);
    withoutTextPrimary.light.set(Token::separator, std::nullopt);
    // Only the light palette has textPrimary here: the dark one must not borrow it.
    VelinTheme lightOnly = crystalLike();
    lightOnly.dark.set(Token::textPrimary, std::nullopt);

    struct Case {
        const char* what;
        VelinTheme theme;
        ColorScheme scheme;
        ColorSchemeContrast contrast;
        Token token;
        ui::Color expected;
    };
    const auto increased = ColorSchemeContrast::increased;
    const auto standard = ColorSchemeContrast::standard;
    // For "dark palette" the separator becomes dark textPrimary, #F4F4F5, not primary, #E5E7EB.
    // For "other palette's primary text" the dark palette has no textPrimary, so textSecondary
    // keeps #AAB9CC instead of borrowing the light palette's #18181B.
    const Case cases[] = {
        {"secondary text", crystalLike(), ColorScheme::light, increased, Token::textSecondary, rgb(0x18181B)},
        {"separator", crystalLike(), ColorScheme::light, increased, Token::separator, rgb(0x18181B)},
        {"dark palette", crystalLike(), ColorScheme::dark, increased, Token::separator, rgb(0xF4F4F5)},
        {"other roles keep theirs", crystalLike(), ColorScheme::dark, increased, Token::primary,
         rgb(0xE5E7EB)},
        {"standard contrast", crystalLike(), ColorScheme::light, standard, Token::textSecondary,
         rgb(0x52525B)},
        {"standard separator", crystalLike(), ColorScheme::light, standard, Token::separator, rgb(0xE5E7EB)},
        {"no primary text: own colour", withoutTextPrimary, ColorScheme::light, increased,
         Token::textSecondary, rgb(0x52525B)},
        {"no primary text, no own colour", withoutTextPrimary, ColorScheme::light, increased,
         Token::separator, ui::Color::system(ui::Color::System::separator)},
        {"other palette's primary text", lightOnly, ColorScheme::dark, increased, Token::textSecondary,
         rgb(0xAAB9CC)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve(c.theme, c.scheme, c.contrast).color(c.token), c.expected) << c.what;
    }
    // rgba reports no theme colour when the role falls through to a system colour, here because
    // both textPrimary and separator are gone.
    EXPECT_EQ(resolve(withoutTextPrimary, ColorScheme::light, increased).rgba(Token::separator),
              std::nullopt);

    // With textSecondary also removed, the role ends at the named secondary colour.
    VelinTheme noSecondaryText = withoutTextPrimary;
    noSecondaryText.light.set(Token::textSecondary, std::nullopt);
    EXPECT_EQ(resolve(noSecondaryText, ColorScheme::light, increased).color(Token::textSecondary),
              ui::Color::named(ui::Color::Named::secondary));
}

// A theme with empty palettes resolves every listed role to the same host colour in both schemes
// and both contrasts. Increased contrast has no textPrimary to borrow there, so it changes
// nothing.
TEST(VelinThemeResolverTest, EmptyPalettesTakeTheSystemColourOfEachRoleWithWhiteOnTop) {
    using Named = ui::Color::Named;
    using System = ui::Color::System;
    // primary, accent and focusRing all map to the host accent colour, and secondary and
    // textSecondary both map to the named secondary colour.
    const std::pair<Token, ui::Color> table[] = {
        {Token::primary, ui::Color::named(Named::accentColor)},
        {Token::secondary, ui::Color::named(Named::secondary)},
        {Token::accent, ui::Color::named(Named::accentColor)},
        {Token::destructive, ui::Color::named(Named::red)},
        {Token::success, ui::Color::named(Named::green)},
        {Token::warning, ui::Color::named(Named::orange)},
        {Token::background, ui::Color::system(System::windowBackground)},
        {Token::surface, ui::Color::system(System::controlBackground)},
        {Token::textPrimary, ui::Color::named(Named::primary)},
        {Token::textSecondary, ui::Color::named(Named::secondary)},
        {Token::separator, ui::Color::system(System::separator)},
        {Token::focusRing, ui::Color::named(Named::accentColor)},
    };
    const VelinTheme empty("system", "System");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const ColorSchemeContrast contrast :
             {ColorSchemeContrast::standard, ColorSchemeContrast::increased}) {
            const ResolvedVelinTheme resolved = resolve(empty, scheme, contrast);
            for (const auto& [token, expected] : table) {
                EXPECT_EQ(resolved.rgba(token), std::nullopt) << rawValue(token);
                EXPECT_EQ(resolved.color(token), expected) << rawValue(token);
                // VelinSystemColors gives the same mapping on its own, so the resolver's fallback
                // and this table agree role by role.
                EXPECT_EQ(VelinSystemColors::color(token), expected) << rawValue(token);
                // With no own colour, content on a role is always white.
                EXPECT_EQ(resolved.onColor(token), kWhite) << rawValue(token);
            }
        }
    }
}

TEST(VelinThemeResolverTest, OwnColoursKeepTheirOpacityAndContentOnThemPicksTheBetterContrast) {
    VelinTheme theme = crystalLike();
    // The fourth hex byte, 0x80, becomes alpha 128/255 and is kept, not flattened to opaque.
    theme.light.set(Token::accent, VelinRGBA::fromHex("#33669980"));
    theme.light.set(Token::warning, VelinRGBA::fromRGB(0xFFFFFF));
    theme.light.set(Token::destructive, VelinRGBA::fromRGB(0x000000));
    const ResolvedVelinTheme light = resolve(theme);
    EXPECT_EQ(light.color(Token::accent),
              ui::Color::sRGB(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 128 / 255.0));

    // onColor picks whichever of white and near black contrasts better: white on dark #18181B and
    // on black, near black on light #E5E7EB and on white, and white where the role has no colour.
    const std::pair<Token, ui::Color> onLight[] = {
        {Token::primary, kWhite},       // #18181B
        {Token::separator, kNearBlack}, // #E5E7EB
        {Token::warning, kNearBlack},   // white
        {Token::destructive, kWhite},   // black
        {Token::background, kWhite},    // none
    };
    for (const auto& [token, expected] : onLight) {
        EXPECT_EQ(light.onColor(token), expected) << rawValue(token);
    }
    // Dark primary is the light grey #E5E7EB, so content on it turns near black.
    EXPECT_EQ(resolve(theme, ColorScheme::dark).onColor(Token::primary), kNearBlack); // #E5E7EB
    // With increased contrast the separator is drawn in #18181B, so content on it turns white.
    EXPECT_EQ(resolve(theme, ColorScheme::light, ColorSchemeContrast::increased).onColor(Token::separator),
              kWhite);
}

// The expected values fit the standard spacing times 0.8 (compact) or 1.2 (comfortable), rounded
// to the nearest point, e.g. 16 × 0.8 = 12.8 → 13 and 48 × 1.2 = 57.6 → 58.
TEST(VelinThemeResolverTest, SpacingIsScaledByDensityToWholePoints) {
    struct Case {
        VelinDensity density;
        VelinSpacing expected;
    };
    const Case cases[] = {
        {VelinDensity::compact, {3, 6, 10, 13, 19, 26, 38}},
        {VelinDensity::regular, {4, 8, 12, 16, 24, 32, 48}},
        {VelinDensity::comfortable, {5, 10, 14, 19, 29, 38, 58}},
    };
    for (const Case& c : cases) {
        VelinTheme theme("t", "T");
        theme.density = c.density;
        const ResolvedVelinTheme resolved = resolve(theme);
        EXPECT_EQ(resolved.spacing, c.expected) << rawValue(c.density);
        // Only the resolved spacing is scaled; the theme kept in the result still holds the
        // standard values.
        EXPECT_EQ(resolved.theme.spacing, VelinSpacing::standard());
    }
}

// Heading roles take the heading weight and the rest take the body weight. Title maps to the
// title2 style, and monospacedValue uses the title style with heading weight and monospaced
// digits.
TEST(VelinThemeResolverTest, FontsTakeTheStyleAndWeightOfTheirRoleInTheThemesDesign) {
    VelinTheme theme("t", "T");
    theme.typography = {VelinFontDesign::serif, VelinFontWeight::bold, VelinFontWeight::medium};
    using ui::FontWeight;
    using ui::TextStyle;
    struct Case {
        VelinTextRole role;
        TextStyle style;
        FontWeight weight;
        bool monospacedDigits;
    };
    const Case cases[] = {
        {VelinTextRole::largeTitle, TextStyle::largeTitle, FontWeight::bold, false},
        {VelinTextRole::title, TextStyle::title2, FontWeight::bold, false},
        {VelinTextRole::headline, TextStyle::headline, FontWeight::bold, false},
        {VelinTextRole::body, TextStyle::body, FontWeight::medium, false},
        {VelinTextRole::callout, TextStyle::callout, FontWeight::medium, false},
        {VelinTextRole::caption, TextStyle::caption, FontWeight::medium, false},
        {VelinTextRole::monospacedValue, TextStyle::title, FontWeight::bold, true},
    };
    const ResolvedVelinTheme resolved = resolve(theme);
    for (const Case& c : cases) {
        EXPECT_EQ(resolved.font(c.role),
                  (ui::Font{c.style, ui::FontDesign::serif, c.weight, c.monospacedDigits}))
            << rawValue(c.role);
    }
    // A default theme's headline is semibold in the default design.
    EXPECT_EQ(resolve(VelinTheme("t", "T")).font(VelinTextRole::headline),
              ui::Font::system(TextStyle::headline, ui::FontDesign::default_, FontWeight::semibold));
}

// With reduced motion every speed becomes a short ease, 0.2 s, or 0.15 s for fast. Otherwise the
// speed picks the theme's duration and the style picks the spring damping.
TEST(VelinThemeResolverTest, AnimationsSpringByStyleOrEaseBrieflyWithReducedMotion) {
    VelinTheme theme("t", "T");
    const auto standard = resolve(theme);
    EXPECT_EQ(standard.animation(VelinMotionSpeed::slow, true), ui::Animation::easeInOut(0.2));
    EXPECT_EQ(standard.animation(VelinMotionSpeed::fast, true), ui::Animation::easeInOut(0.15));
    EXPECT_EQ(standard.animation(VelinMotionSpeed::standard, false), ui::Animation::spring(0.25, 1.0, 0));

    const std::pair<VelinMotionStyle, double> damping[] = {
        {VelinMotionStyle::smooth, 1.0}, {VelinMotionStyle::snappy, 0.85}, {VelinMotionStyle::bouncy, 0.7}};
    for (const auto& [style, fraction] : damping) {
        // The fields are style, then the fast, standard and slow durations.
        theme.motion = {style, 0.1, 0.3, 0.9};
        const auto resolved = resolve(theme);
        EXPECT_EQ(resolved.animation(VelinMotionSpeed::fast, false), ui::Animation::spring(0.1, fraction, 0));
        EXPECT_EQ(resolved.animation(VelinMotionSpeed::slow, false), ui::Animation::spring(0.9, fraction, 0));
        // The reduced-motion ease stays at 0.2 s even though this theme's standard duration is
        // 0.3.
        EXPECT_EQ(resolved.animation(VelinMotionSpeed::standard, true), ui::Animation::easeInOut(0.2));
    }
}

TEST(VelinThemeResolverTest, ShapesTintAndTheThemesOtherTokensPassThrough) {
    VelinTheme theme = crystalLike();
    theme.radii = {6, 12, 18, 26};
    theme.hapticsEnabled = false;
    const ResolvedVelinTheme plain = resolve(theme, ColorScheme::dark);
    // Each radius becomes a rounded rectangle with continuous corners.
    EXPECT_EQ(plain.shape(&VelinRadii::small), (ui::RoundedRectangle{6, ui::RoundedCornerStyle::continuous}));
    EXPECT_EQ(plain.shape(&VelinRadii::large),
              (ui::RoundedRectangle{18, ui::RoundedCornerStyle::continuous}));
    EXPECT_EQ(plain.shape(&VelinRadii::extraLarge).cornerRadius, 26);
    EXPECT_EQ(plain.radii(), theme.radii);
    EXPECT_FALSE(plain.hapticsEnabled());
    // No tint until the material tokens name a role.
    EXPECT_EQ(plain.velinTint(), std::nullopt);

    theme.velin.tint = Token::primary;
    // The tint is the resolved colour of the named role, here dark primary #E5E7EB.
    EXPECT_EQ(resolve(theme, ColorScheme::dark).velinTint(), rgb(0xE5E7EB));
    theme.velin.tint = Token::surface;
    // Surface has no colour in the crystal palettes, so the tint falls back to the system control
    // background.
    EXPECT_EQ(resolve(theme, ColorScheme::dark).velinTint(),
              ui::Color::system(ui::Color::System::controlBackground));
    // Resolved themes compare by value, so changing only the tint makes them unequal.
    EXPECT_NE(resolve(theme, ColorScheme::dark), plain);
}

TEST(VelinThemeResolverTest, ColoursConvertBothWays) {
    const VelinRGBA translucent = VelinRGBA::fromHex("#336699CC");
    ui::EnvironmentValues dark;
    dark.colorScheme = ColorScheme::dark;
    // An sRGB colour with alpha survives the round trip unchanged.
    EXPECT_EQ(velinRGBA(uiColor(translucent), dark), translucent);
    // A host colour resolves in the environment's scheme.
    EXPECT_EQ(velinRGBA(ui::Color::named(ui::Color::Named::primary), dark), VelinRGBA::white());
    EXPECT_EQ(velinRGBA(ui::Color::named(ui::Color::Named::primary), ui::EnvironmentValues{}),
              VelinRGBA::black());
    // Components outside 0...1 are clamped as every colour is.
    EXPECT_EQ(velinRGBA(ui::Color::sRGB(1.5, -0.2, 0.5, 2), dark), VelinRGBA(1, 0, 0.5, 1));
}

} // namespace
} // namespace corvel
