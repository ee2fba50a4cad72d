/*
 * Tests VelinThemeValidator. validate returns VelinThemeIssue values, each with a code, a severity
 * and a message, in a fixed rule order: schema, identifier, name, summary, spacing, radii, motion,
 * then the contrast of the light and the dark palette. isUsable is false when an error is present
 * and true when there are only warnings. contrastIssues checks one palette and puts the given
 * label before each message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/VelinThemeValidator.h"

namespace corvel {
namespace {

using Code = VelinThemeIssue::Code;
using Severity = VelinThemeIssue::Severity;
using Token = VelinColorToken;

// Reduces issues to their codes, so a whole ordered result can be compared in one assertion.
std::vector<Code> codesOf(const std::vector<VelinThemeIssue>& issues) {
    std::vector<Code> codes;
    for (const auto& issue : issues) {
        codes.push_back(issue.code);
    }
    return codes;
}

// Multiplying by 0x010101 copies the level into all three colour bytes, so 0x77 gives 0x777777.
VelinRGBA grey(uint32_t level) {
    return VelinRGBA::fromRGB(level * 0x010101);
}

TEST(VelinThemeValidatorTest, StandardThemeHasNoIssue) {
    EXPECT_TRUE(VelinThemeValidator::validate(VelinTheme("a", "A")).empty());
}

TEST(VelinThemeValidatorTest, RulesRunInTheirOwnOrder) {
    // The 81 spaces are blank and also one over the 80-character limit, so emptyName and
    // nameTooLong are both reported. The 501-character summary is one over its limit of 500.
    VelinTheme theme("Bad_ID", std::string(81, ' '), std::string(501, 's'));
    theme.schemaVersion = 2;
    // Each value here sits just past an upper bound: spacing 128, radius 64 and duration 2.
    theme.spacing.xxl = 129;
    theme.radii.small = 64.5;
    theme.motion.slow = 2.01;
    // White accent on a white background, and black text on a black background, give a contrast of
    // 1:1, which is below the 3:1 and 4.5:1 thresholds.
    theme.light.set(Token::background, VelinRGBA::white());
    theme.light.set(Token::accent, VelinRGBA::white());
    theme.dark.set(Token::background, VelinRGBA::black());
    theme.dark.set(Token::textPrimary, VelinRGBA::black());
    const auto issues = VelinThemeValidator::validate(theme);
    EXPECT_EQ(codesOf(issues), (std::vector{Code::unsupportedSchema, Code::invalidIdentifier, Code::emptyName,
                                            Code::nameTooLong, Code::summaryTooLong, Code::spacingOutOfRange,
                                            Code::radiusOutOfRange, Code::durationOutOfRange,
                                            Code::lowStatusContrast, Code::lowTextContrast}));
    ASSERT_EQ(issues.size(), 10u);
    EXPECT_EQ(issues[0].description(), "error: Schema version 2 is not supported (current: 1).");
    EXPECT_EQ(issues[8].description(),
              "warning: light: accent on background has a contrast of 1.00:1, below 3.00:1.");
    EXPECT_EQ(issues[9].message, "dark: textPrimary on background has a contrast of 1.00:1, below 4.50:1.");
    // False because the schema, identifier, name and range issues above have error severity.
    EXPECT_FALSE(VelinThemeValidator::isUsable(theme));
}

TEST(VelinThemeValidatorTest, NameAndSummaryCountUserPerceivedCharacters) {
    // "e" followed by U+0301 is two code points but one perceived character, so 80 of them still
    // fit the name limit.
    const std::string accented = "e\u0301";
    std::string eighty, eightyOne;
    for (int i = 0; i < 80; ++i) {
        eighty += accented;
    }
    eightyOne = eighty + "x";
    std::string summary500;
    for (int i = 0; i < 500; ++i) {
        summary500 += accented;
    }
    const std::pair<VelinTheme, std::vector<Code>> cases[] = {
        {VelinTheme("a", eighty), {}},
        {VelinTheme("a", eightyOne), {Code::nameTooLong}},
        {VelinTheme("a", " \n\t\u3000"), {Code::emptyName}},
        {VelinTheme("a", ""), {Code::emptyName}},
        {VelinTheme("a", " x "), {}},
        {VelinTheme("a", "A", summary500), {}},
        {VelinTheme("a", "A", summary500 + "x"), {Code::summaryTooLong}},
        {VelinTheme("-a", "A"), {Code::invalidIdentifier}},
    };
    for (const auto& [theme, codes] : cases) {
        EXPECT_EQ(codesOf(VelinThemeValidator::validate(theme)), codes) << theme.name;
    }
}

TEST(VelinThemeValidatorTest, TokenRangesAreInclusiveAndReportedOnce) {
    // NaN and the infinities must fall outside every range.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        VelinSpacing spacing;
        VelinRadii radii;
        VelinMotion motion;
        std::vector<Code> codes;
    };
    const VelinSpacing s = VelinSpacing::standard();
    const VelinRadii r = VelinRadii::standard();
    const VelinMotion m = VelinMotion::standardMotion();
    const auto motion = [&](double fast, double standard, double slow) {
        VelinMotion changed = m;
        changed.fast = fast;
        changed.standard = standard;
        changed.slow = slow;
        return changed;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 128}, {0, -0.0, 64, 64}, motion(0, 2, 2), {}},
        {{4, 8, 12, 16, 24, 32, 129}, r, m, {Code::spacingOutOfRange}},
        {{4, 8, 8, 6, 24, 32, 48}, r, m, {Code::spacingNotAscending}},
        // Out of range and out of order: the order is not examined.
        {{200, 8, -1, 16, 24, 32, nan}, r, m, {Code::spacingOutOfRange}},
        {s, {nan, 1, 2, inf}, m, {Code::radiusOutOfRange}},
        {s, {1, 2, 3, 64.5}, m, {Code::radiusOutOfRange}},
        {s, r, motion(-0.1, 2.01, nan), {Code::durationOutOfRange}},
        {s, r, motion(0.1, 0.2, -inf), {Code::durationOutOfRange}},
    };
    for (const auto& c : cases) {
        VelinTheme theme("a", "A");
        theme.spacing = c.spacing;
        theme.radii = c.radii;
        theme.motion = c.motion;
        EXPECT_EQ(codesOf(VelinThemeValidator::validate(theme)), c.codes);
    }
    // A spacing out of order is a warning, so the theme stays usable.
    VelinTheme warned("a", "A");
    warned.spacing = {4, 8, 8, 6, 24, 32, 48};
    EXPECT_TRUE(VelinThemeValidator::isUsable(warned));
    EXPECT_EQ(VelinThemeValidator::validate(warned)[0].severity, Severity::warning);
}

TEST(VelinThemeValidatorTest, ContrastRules) {
    struct Case {
        VelinPalette palette;
        std::vector<std::string> messages;
    };
    // Text tokens need 4.5:1 and status tokens need 3:1. Grey 0x77 on white gives 4.48 and is
    // reported, while the darker 0x76 passes.
    const Case cases[] = {
        {VelinPalette({{Token::background, VelinRGBA::white()}, {Token::textPrimary, grey(0x77)}}),
         {"L: textPrimary on background has a contrast of 4.48:1, below 4.50:1."}},
        {VelinPalette({{Token::background, VelinRGBA::white()}, {Token::textPrimary, grey(0x76)}}), {}},
        {VelinPalette({{Token::background, VelinRGBA::white()}, {Token::accent, grey(0x95)}}),
         {"L: accent on background has a contrast of 3.00:1, below 3.00:1."}},
        // Translucency first, then the surfaces in order; A 0.999 alpha is opaque.
        {VelinPalette({{Token::surface, VelinRGBA::white()},
                       {Token::background, VelinRGBA::white()},
                       {Token::textSecondary, VelinRGBA::black().opacity(0.5)},
                       {Token::textPrimary, VelinRGBA::black().opacity(0.999)}}),
         {"L: textSecondary is translucent; its contrast depends on what is behind it.",
          "L: textSecondary on background has a contrast of 3.98:1, below 4.50:1.",
          "L: textSecondary on surface has a contrast of 3.98:1, below 4.50:1."}},
        // No surface: translucency only. No background: no status check.
        {VelinPalette(
             {{Token::textPrimary, VelinRGBA::white().opacity(0.2)}, {Token::primary, VelinRGBA::white()}}),
         {"L: textPrimary is translucent; its contrast depends on what is behind it."}},
        {VelinPalette({{Token::surface, VelinRGBA::white()},
                       {Token::primary, VelinRGBA::white()},
                       {Token::textPrimary, VelinRGBA::white()}}),
         {"L: textPrimary on surface has a contrast of 1.00:1, below 4.50:1."}},
        // Secondary, separator and surface take no part in the status check.
        {VelinPalette({{Token::background, VelinRGBA::white()},
                       {Token::surface, VelinRGBA::white()},
                       {Token::secondary, VelinRGBA::white()},
                       {Token::separator, VelinRGBA::white()},
                       {Token::focusRing, VelinRGBA::white()},
                       {Token::destructive, VelinRGBA::white()}}),
         {"L: destructive on background has a contrast of 1.00:1, below 3.00:1.",
          "L: focusRing on background has a contrast of 1.00:1, below 3.00:1."}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        // Every issue from contrastIssues is a warning, and "L" leads each message the way "light"
        // and "dark" do in validate.
        for (const auto& issue : VelinThemeValidator::contrastIssues(c.palette, "L")) {
            EXPECT_EQ(issue.severity, Severity::warning);
            messages.push_back(issue.message);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

} // namespace
} // namespace corvel
