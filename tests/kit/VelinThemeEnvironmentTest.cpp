/*
 * Tests how a theme travels through EnvironmentValues and how views read it back. ui::environment
 * applies a list of modifiers in order, so later ones see the output of earlier ones. velinTheme
 * stores the theme and rewrites colorScheme only when the theme fixes an appearance.
 * velinThemeOverride edits a copy of the inherited theme, and that copy then goes through the same
 * step. VelinThemed::read resolves whatever theme is stored against the environment's scheme and
 * contrast, and the last test feeds that result into animation choice and a haptic trigger.
 */
#include <gtest/gtest.h>

#include "kit/VelinAccessibility.h"
#include "kit/VelinHapticModifier.h"
#include "kit/VelinThemeModifier.h"
#include "kit/VelinThemeResolver.h"
#include "kit/VelinThemed.h"

namespace corvel {
namespace {

using ui::ColorScheme;
using ui::EnvironmentValues;

// Light and dark get different primary colours, 0x112233 and 0x445566, so a test can tell which
// palette was resolved; the id is also used as the display name.
VelinTheme themed(const char* id, VelinAppearance appearance) {
    VelinTheme theme(id, id);
    theme.appearance = appearance;
    theme.light.set(VelinColorToken::primary, VelinRGBA::fromRGB(0x112233));
    theme.dark.set(VelinColorToken::primary, VelinRGBA::fromRGB(0x445566));
    return theme;
}

// A default environment with only the colour scheme changed.
EnvironmentValues inScheme(ColorScheme scheme) {
    EnvironmentValues environment;
    environment.colorScheme = scheme;
    return environment;
}

TEST(VelinThemeEnvironmentTest, TheSystemThemeIsTheDefaultAndViewsResolveItForTheirScheme) {
    const EnvironmentValues parent;
    EXPECT_EQ(parent.velinTheme, VelinTheme::system());
    // With no theme modifier applied, reading gives the default system theme resolved for the
    // default light scheme and standard contrast, the same as calling the resolver directly.
    const ResolvedVelinTheme light = VelinThemed::read(parent);
    EXPECT_EQ(light, VelinThemeResolver::resolve(VelinTheme::system(), ColorScheme::light,
                                                 ui::ColorSchemeContrast::standard, currentPlatform()));
    // This expectation holds only where currentPlatform() reports macOS.
    EXPECT_EQ(light.platform, VelinPlatform::macOS);

    EnvironmentValues darkIncreased = inScheme(ColorScheme::dark);
    darkIncreased.colorSchemeContrast = ui::ColorSchemeContrast::increased;
    const ResolvedVelinTheme dark = VelinThemed::read(darkIncreased);
    EXPECT_TRUE(dark.isDark);
    EXPECT_TRUE(dark.increasedContrast);
}

TEST(VelinThemeEnvironmentTest, ThemeModifierSetsTheSchemeOnlyForAFixedAppearanceAndTheInnerOneWins) {
    const VelinTheme system = themed("sys", VelinAppearance::system);
    const VelinTheme light = themed("lit", VelinAppearance::light);
    const VelinTheme dark = themed("drk", VelinAppearance::dark);
    // Each case gives the parent scheme, the themes applied from outermost to innermost, and the
    // scheme expected at the end.
    struct Case {
        const char* what;
        ColorScheme parent;
        std::vector<VelinTheme> themes; // outermost first
        ColorScheme scheme;
    };
    const Case cases[] = {
        {"dark forces dark", ColorScheme::light, {dark}, ColorScheme::dark},
        {"light forces light", ColorScheme::dark, {light}, ColorScheme::light},
        {"system keeps light", ColorScheme::light, {system}, ColorScheme::light},
        {"system keeps dark", ColorScheme::dark, {system}, ColorScheme::dark},
        {"inner light in dark", ColorScheme::dark, {dark, light}, ColorScheme::light},
        {"inner system keeps the outer's", ColorScheme::light, {dark, system}, ColorScheme::dark},
    };
    // Each pass wraps the previous result, so the last theme is innermost. For "inner light in
    // dark", dark first turns a dark parent dark, then light turns it light.
    for (const Case& c : cases) {
        EnvironmentValues environment = inScheme(c.parent);
        for (const VelinTheme& theme : c.themes) {
            environment = ui::environment(environment, {velinTheme(theme)});
        }
        EXPECT_EQ(environment.colorScheme, c.scheme) << c.what;
        // Whatever its appearance, the innermost theme is the one stored; for "inner system keeps
        // the outer's", the system theme is stored while the scheme stays dark from the outer
        // theme.
        EXPECT_EQ(environment.velinTheme, c.themes.back()) << c.what;
        const ResolvedVelinTheme resolved = VelinThemed::read(environment);
        EXPECT_EQ(resolved.isDark, c.scheme == ColorScheme::dark) << c.what;
        EXPECT_EQ(resolved.theme, c.themes.back()) << c.what;
    }
}

TEST(VelinThemeEnvironmentTest, OverrideChangesACopyOfTheInheritedTheme) {
    const VelinTheme outer = themed("outer", VelinAppearance::system);
    const auto newAccent = [](VelinTheme& theme) {
        theme.light.set(VelinColorToken::accent, VelinRGBA::fromRGB(0xABCDEF));
    };
    VelinTheme expected = outer;
    expected.light.set(VelinColorToken::accent, VelinRGBA::fromRGB(0xABCDEF));

    // apply returns the edited copy and leaves outer as it is, which the modifier chains below
    // rely on.
    EXPECT_EQ(VelinThemeOverride::apply(newAccent, outer), expected);
    const EnvironmentValues parent = inScheme(ColorScheme::dark);
    const EnvironmentValues inside =
        ui::environment(parent, {velinTheme(outer), velinThemeOverride(newAccent)});
    EXPECT_EQ(inside.velinTheme, expected);
    EXPECT_EQ(inside.colorScheme, ColorScheme::dark);
    // Without a theme further out, the change applies to the default one.
    EXPECT_EQ(ui::environment(parent, {velinThemeOverride(newAccent)}).velinTheme,
              VelinThemeOverride::apply(newAccent, VelinTheme::system()));

    // The changed copy goes through the theme modifier, appearance included.
    const EnvironmentValues forcedLight = ui::environment(
        parent, {velinTheme(outer),
                 velinThemeOverride([](VelinTheme& theme) { theme.appearance = VelinAppearance::light; })});
    // The override only changes the appearance, yet the scheme flips to light against a dark
    // parent, so the primary colour now comes from the light palette, 0x112233.
    EXPECT_EQ(forcedLight.colorScheme, ColorScheme::light);
    EXPECT_EQ(VelinThemed::read(forcedLight).color(VelinColorToken::primary),
              ui::Color::sRGB(0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0));
}

TEST(VelinThemeEnvironmentTest, AccessibilityAndHapticsFollowTheThemedEnvironment) {
    EnvironmentValues system;
    system.accessibilityReduceMotion = false;
    VelinTheme quiet = themed("quiet", VelinAppearance::system);
    quiet.hapticsEnabled = false;

    const EnvironmentValues outer =
        ui::environment(system, {velinTheme(quiet), velinSimulatedAccessibility(true, std::nullopt)});
    // Inner passes its value only in the second argument, which is the one the animation below
    // reads as reduceMotion.
    const EnvironmentValues inner = ui::environment(outer, {velinSimulatedAccessibility(std::nullopt, true)});
    const auto slow = [](const EnvironmentValues& environment) {
        return VelinThemed::read(environment)
            .animation(VelinMotionSpeed::slow, VelinAccessibility::read(environment).reduceMotion);
    };
    // Outer leaves reduce motion off, so the slow speed gives the theme's spring (0.4 s, damping
    // 1.0). Inner turns it on, which replaces the spring with a 0.2 s ease.
    EXPECT_EQ(slow(outer), ui::Animation::spring(0.4, 1.0, 0));
    EXPECT_EQ(slow(inner), ui::Animation::easeInOut(0.2));
    // The expected pair has reduceMotion true as its second member. Its first member is false here
    // even though the outer modifier passed true.
    EXPECT_EQ(VelinAccessibility::read(inner), (VelinAccessibility::Values{false, true}));
    // Accessibility modifiers leave the stored theme untouched.
    EXPECT_EQ(inner.velinTheme, quiet);

    // The trigger starts at value 1. Because the quiet theme disables haptics, a change to 2
    // yields no feedback.
    auto silent = velinHaptic(VelinHaptic::success, VelinThemed::read(inner).hapticsEnabled(), 1);
    EXPECT_EQ(silent.update(2), std::nullopt);
    // The default theme has haptics on. An update to the same value yields nothing, a change from
    // 1 to 2 yields success once, and repeating 2 yields nothing again.
    auto playing = velinHaptic(VelinHaptic::success, VelinThemed::read(system).hapticsEnabled(), 1);
    EXPECT_EQ(playing.update(1), std::nullopt);
    EXPECT_EQ(playing.update(2), ui::SensoryFeedback{ui::SensoryFeedback::Kind::success});
    EXPECT_EQ(playing.update(2), std::nullopt);
}

} // namespace
} // namespace corvel
