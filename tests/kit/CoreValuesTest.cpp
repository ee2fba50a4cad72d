/*
 * Checks the kit's small value types. It covers the exact raw strings and declared order of its
 * enumerations, the spacing multiplier for each density, and how simulated accessibility overrides
 * sit over the system environment. It also covers when a haptic plays for a changing trigger
 * value, and the value, loading flag and equality of load states. Each test builds its own inputs
 * and compares them with fixed expectations, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "kit/VelinAccessibility.h"
#include "kit/VelinControlSize.h"
#include "kit/VelinDensity.h"
#include "kit/VelinHapticModifier.h"
#include "kit/VelinLoadState.h"
#include "kit/VelinPlatform.h"

namespace corvel {
namespace {

using ui::EnvironmentValues;

TEST(CoreValues, RawValuesAreExactAndInOrder) {
    // fromRawValue needs an exact match. Below, "ipados" differs only in case and "iPadOS " only
    // by a trailing space, and both give nullopt rather than the nearest case.
    EXPECT_EQ(fromRawValue<VelinPlatform>("iPadOS"), VelinPlatform::iPadOS);
    EXPECT_EQ(fromRawValue<VelinPlatform>("ipados"), std::nullopt);
    EXPECT_EQ(fromRawValue<VelinPlatform>("iPadOS "), std::nullopt);
    EXPECT_EQ(fromRawValue<VelinHaptic>("error"), VelinHaptic::error);
    EXPECT_EQ(rawValue(VelinDensity::comfortable), "comfortable");
    // allCases lists cases in declaration order, so back() is the last case declared.
    EXPECT_EQ(rawValue(allCases<VelinControlSize>().back()), "large");
    const auto haptics = allCases<VelinHaptic>();
    EXPECT_EQ(std::vector<VelinHaptic>(haptics.begin(), haptics.end()),
              (std::vector<VelinHaptic>{VelinHaptic::selection, VelinHaptic::impact, VelinHaptic::success,
                                        VelinHaptic::warning, VelinHaptic::error}));
}

TEST(CoreValues, DensityMultipliers) {
    // EXPECT_EQ compares these doubles exactly, so each multiplier must be the same literal value
    // the test writes.
    EXPECT_EQ(spacingMultiplier(VelinDensity::compact), 0.8);
    EXPECT_EQ(spacingMultiplier(VelinDensity::regular), 1.0);
    EXPECT_EQ(spacingMultiplier(VelinDensity::comfortable), 1.2);
}

TEST(CoreValues, AccessibilityTakesEachOverrideOnItsOwnAndTheSystemOtherwise) {
    struct Case {
        bool systemTransparency, systemMotion;
        std::optional<bool> overrideTransparency, overrideMotion;
        VelinAccessibility::Values expected;
    };
    // Each row is system transparency, system motion, override transparency, override motion, then
    // the expected pair. A present override decides only its own setting. For example, row three
    // has system false/false and a transparency override of true, and reads {true, false}.
    const Case cases[] = {
        {false, false, std::nullopt, std::nullopt, {false, false}},
        {true, true, std::nullopt, std::nullopt, {true, true}},
        {false, false, true, std::nullopt, {true, false}},
        {false, true, true, std::nullopt, {true, true}},
        {true, true, false, std::nullopt, {false, true}},
        {true, false, std::nullopt, true, {true, true}},
        {true, true, false, false, {false, false}},
    };
    for (const Case& c : cases) {
        EnvironmentValues system;
        system.accessibilityReduceTransparency = c.systemTransparency;
        system.accessibilityReduceMotion = c.systemMotion;
        const EnvironmentValues inside =
            ui::environment(system, {velinSimulatedAccessibility(c.overrideTransparency, c.overrideMotion)});
        // The streamed values name the failing row. value_or(2) prints an absent override as 2, so
        // it cannot be mistaken for false (0) or true (1).
        EXPECT_EQ(VelinAccessibility::read(inside), c.expected)
            << c.systemTransparency << c.systemMotion << c.overrideTransparency.value_or(2)
            << c.overrideMotion.value_or(2);
    }
}

TEST(CoreValues, InnerSimulatedAccessibilityReplacesTheOuterOneWhole) {
    EnvironmentValues system;
    system.accessibilityReduceTransparency = false;
    system.accessibilityReduceMotion = false;
    EXPECT_EQ(VelinAccessibility::read(system), (VelinAccessibility::Values{false, false}));
    const auto outer = velinSimulatedAccessibility(true, std::nullopt);
    const auto inner = velinSimulatedAccessibility(std::nullopt, true);
    EXPECT_EQ(VelinAccessibility::read(ui::environment(system, {outer})),
              (VelinAccessibility::Values{true, false}));
    // With both modifiers applied, the inner overrides replace the outer ones whole instead of
    // merging. The outer transparency true is dropped and falls back to the system's false, which
    // gives {false, true}.
    const EnvironmentValues nested = ui::environment(system, {outer, inner});
    EXPECT_EQ(nested.velinAccessibilityOverrides, VelinAccessibilityOverrides(std::nullopt, true));
    EXPECT_EQ(VelinAccessibility::read(nested), (VelinAccessibility::Values{false, true}));
}

TEST(CoreValues, HapticPlaysOnEveryChangeOnlyWhenEnabled) {
    // The last argument is the starting trigger value, so update(0) sees no change and plays
    // nothing. After that, feedback plays only when the value differs from the last one seen: 1
    // plays, a repeated 1 does not, and going back to 0 plays again.
    auto enabled = velinHaptic(VelinHaptic::success, true, 0);
    EXPECT_EQ(enabled.update(0), std::nullopt);
    EXPECT_EQ(enabled.update(1), ui::SensoryFeedback{ui::SensoryFeedback::Kind::success});
    EXPECT_EQ(enabled.update(1), std::nullopt);
    EXPECT_EQ(enabled.update(0), ui::SensoryFeedback{ui::SensoryFeedback::Kind::success});

    // With haptics disabled nothing plays, even though every update brings a new value.
    auto disabled = velinHaptic(VelinHaptic::impact, false, std::string("a"));
    EXPECT_EQ(disabled.update("b"), std::nullopt);
    EXPECT_EQ(disabled.update("c"), std::nullopt);

    auto impact = velinHaptic(VelinHaptic::impact, true, std::string("a"));
    EXPECT_EQ(impact.update("b"), ui::SensoryFeedback::impact());
    EXPECT_EQ(sensoryFeedback(VelinHaptic::selection), ui::SensoryFeedback::selection());
}

TEST(CoreValues, LoadStateValueAndEquality) {
    using State = VelinLoadState<int>;
    // The loop depends on this order. Index 2 is the only state holding a value and index 1 the
    // only loading state.
    const State states[] = {State::idle(), State::loading(), State::loaded(7), State::empty(),
                            State::failed("x")};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        EXPECT_EQ(states[i].value(), i == 2 ? std::optional<int>(7) : std::nullopt) << i;
        EXPECT_EQ(states[i].isLoading(), i == 1) << i;
        for (std::size_t j = 0; j < std::size(states); ++j) {
            // Every state differs from every other, loaded and empty included, so only i == j
            // compares equal.
            EXPECT_EQ(states[i] == states[j], i == j) << i << " " << j;
        }
    }
    // Equality also compares the payload, so two loaded or two failed states differ when their
    // value or message does.
    EXPECT_NE(State::loaded(7), State::loaded(8));
    EXPECT_NE(State::failed("x"), State::failed("y"));
    EXPECT_EQ(State::failed("x"), State::failed("x"));
}

} // namespace
} // namespace corvel
