/*
 * Tests the colour value type and the palette: hex parsing and formatting, clamping of components,
 * byte rounding, mixing, compositing and contrast ratios, then palette ordering, merging and JSON
 * decoding with its error texts. Failures are checked through the user-facing text failureOf
 * produces, and where the error is typed, by comparing the error value too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/JSONReader.h"
#include "kit/FailureText.h"
#include "kit/KitDecoder.h"
#include "kit/VelinColorError.h"
#include "kit/VelinPalette.h"

namespace corvel {
namespace {

// Three digits are doubled (#abc → #AABBCC), output is upper case, and an eight-digit value with a
// full alpha byte prints as six digits. Leading and trailing white space, Unicode spaces included,
// is trimmed.
TEST(Color, HexParserAcceptsThreeSixOrEightDigitsWithinWhiteSpace) {
    const std::pair<std::string_view, std::string_view> accepted[] = {
        {"#abc", "#AABBCC"},
        {"abc", "#AABBCC"},
        {"#AABBCC", "#AABBCC"},
        {"  #0B0B0F\n", "#0B0B0F"},
        {"#0b0b0f", "#0B0B0F"},
        {"\t\xC2\xA0#0B0B0F\xE2\x80\xA8", "#0B0B0F"}, // no-break space, line separator
        {"#11223344", "#11223344"},
        {"#112233ff", "#112233"},
        {"#aBc123", "#ABC123"},
    };
    for (const auto& [text, hex] : accepted) {
        EXPECT_EQ(VelinRGBA::fromHex(text).hexString(), hex) << text;
    }
    // Each doubled digit becomes a byte divided by 255 (0xAA = 170); the alpha byte 0x44 gives
    // 68/255.
    EXPECT_EQ(VelinRGBA::fromHex("#abc"), VelinRGBA(170 / 255.0, 187 / 255.0, 204 / 255.0, 1));
    EXPECT_EQ(VelinRGBA::fromHex("#11223344").alpha(), 68 / 255.0);

    // Refused inputs include four or seven digits, a doubled "#", an inner space, a non-hex
    // letter, a trailing "#", fullwidth letters and a "0x" prefix.
    const std::string_view refused[] = {
        "",         "#",    "##abc", "#abcd",  "#1234567", "#ab",   "#123456789",
        "#0B 0B0F", "#abg", "abc#",  " # abc", "#ａｂｃ",  "0xabc",
    };
    for (const std::string_view text : refused) {
        // Every refusal gives the same message, with the input quoted in full and the "colour"
        // context in front.
        EXPECT_EQ(failureOf([&] { VelinRGBA::fromHex(text); }),
                  "colour: Invalid colour \"" + std::string(text) +
                      "\": expected #RGB, #RRGGBB or #RRGGBBAA.")
            << text;
        // Compares the thrown error as a value, so its kind and its kept text both match.
        try {
            VelinRGBA::fromHex(text);
        } catch (const VelinColorError& error) {
            EXPECT_EQ(error, VelinColorError::invalidHex(std::string(text)));
        }
    }
}

// Forty characters of two code points each: text() keeps all forty, while the description shows
// only the first 32, counted as whole characters, so no accent is split from its letter.
TEST(Color, ErrorTextKeepsTheWholeTextButShowsThirtyTwoCharacters) {
    const std::string accented = "e\xCC\x81"; // e and a combining acute: one character
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += accented;
    }
    try {
        VelinRGBA::fromHex(text);
        FAIL();
    } catch (const VelinColorError& error) {
        EXPECT_EQ(error.text(), text);
        std::string shown;
        for (int i = 0; i < 32; ++i) {
            shown += accented;
        }
        EXPECT_EQ(error.description(),
                  "Invalid colour \"" + shown + "\": expected #RGB, #RRGGBB or #RRGGBBAA.");
    }
}

// Finite values outside 0…1 clamp, non-finite values (NaN, ±infinity) become 0, and -0.0 becomes
// +0. fromRGB ignores bits above the low 24 and clamps alpha 7 to 1. opacity() clamps the same
// way.
TEST(Color, EveryConstructorAndOperationClamps) {
    const VelinRGBA clamped(2, -1, NAN, INFINITY);
    EXPECT_EQ(clamped, VelinRGBA(1, 0, 0, 0));
    EXPECT_FALSE(std::signbit(VelinRGBA(-0.0, 0, 0, 1).red()));
    EXPECT_EQ(VelinRGBA(0.5, 0.5, 0.5, -INFINITY).alpha(), 0);
    EXPECT_EQ(VelinRGBA::fromRGB(0xFF'11'22'33, 7), VelinRGBA::fromRGB(0x11'22'33, 1));
    EXPECT_EQ(VelinRGBA::fromRGB(0xFF'11'22'33).rgbValue(), 0x11'22'33u);
    EXPECT_EQ(VelinRGBA::white().opacity(2).alpha(), 1);
    EXPECT_EQ(VelinRGBA::white().opacity(NAN).alpha(), 0);
}

// Each byte is component × 255 rounded half away from zero: 0.5 → 127.5 → 0x80, 2.5/255 → 2.5 → 3.
// Alpha 0.999 → 254.745 → 255 counts as opaque, and 0.998 → 254.49 → 0xFE does not. The alpha byte
// is dropped from the hex when it is 255.
TEST(Color, BytesRoundHalvesUpAndOpacityIsTheAlphaByte) {
    const struct {
        VelinRGBA color;
        std::string hex;
        bool opaque;
    } cases[] = {
        {VelinRGBA(0.5, 0, 1, 1), "#8000FF", true},
        {VelinRGBA(0, 0, 0, 0.5), "#00000080", false},
        {VelinRGBA(1, 1, 1, 0.999), "#FFFFFF", true},
        {VelinRGBA(1, 1, 1, 0.998), "#FFFFFFFE", false},
        {VelinRGBA(2.5 / 255, 0, 0, 0.5 / 255), "#03000001", false}, // halves away from zero, not to even
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.hexString(), c.hex);
        EXPECT_EQ(c.color.isOpaque(), c.opaque) << c.hex;
    }
}

// The fraction is clamped first: zero, negative values and NaN give the start colour, and one or
// more gives the end colour. At 0.5 each channel lands halfway, e.g. red 0.2 + 0.5 × (0.6 − 0.2) =
// 0.4, alpha 1 → 0 gives 0.5.
TEST(Color, MixingClampsTheFractionAndInterpolatesAlpha) {
    const VelinRGBA from(0.2, 0.4, 0.6, 1);
    const VelinRGBA to(0.6, 0.0, 1.0, 0);
    for (const double fraction : std::initializer_list<double>{0.0, -0.5, -INFINITY, INFINITY, NAN}) {
        EXPECT_EQ(from.mixed(to, fraction), from) << fraction;
    }
    for (const double fraction : {1.0, 1.5, 1e300}) {
        EXPECT_EQ(from.mixed(to, fraction), to) << fraction;
    }
    const VelinRGBA middle = from.mixed(to, 0.5);
    EXPECT_DOUBLE_EQ(middle.red(), 0.4);
    EXPECT_DOUBLE_EQ(middle.green(), 0.2);
    EXPECT_DOUBLE_EQ(middle.blue(), 0.8);
    EXPECT_DOUBLE_EQ(middle.alpha(), 0.5);
}

// Each channel is foreground × a + background × (1 − a) with the foreground's alpha a, and the
// result is always opaque. With a = 0.25: red 1 × 0.25 + 0.2 × 0.75.
TEST(Color, CompositingIgnoresTheBackgroundAlphaAndIsOpaque) {
    const VelinRGBA background(0.2, 0.4, 0.6, 0.1);
    const VelinRGBA foreground(1, 0, 0.5, 0.25);
    EXPECT_EQ(foreground.opacity(0).composited(background), VelinRGBA(0.2, 0.4, 0.6, 1));
    EXPECT_EQ(foreground.opacity(1).composited(background), VelinRGBA(1, 0, 0.5, 1));
    const VelinRGBA quarter = foreground.composited(background);
    EXPECT_DOUBLE_EQ(quarter.red(), 0.25 + 0.2 * 0.75);
    EXPECT_DOUBLE_EQ(quarter.green(), 0.4 * 0.75);
    EXPECT_DOUBLE_EQ(quarter.blue(), 0.125 + 0.6 * 0.75);
    EXPECT_EQ(quarter.alpha(), 1);
}

// The ratio does not depend on argument order: white and black give 21 both ways, and equal
// colours give 1. Each table row sits just either side of the 4.5 or 3.0 threshold; 0x959595
// rounds to 3.00 yet stays below 3.0, so the >= check fails.
TEST(Color, ContrastAtTheAccessibilityBoundaries) {
    const VelinRGBA& white = VelinRGBA::white();
    EXPECT_EQ(white.contrastRatio(VelinRGBA::black()), 21.0);
    EXPECT_EQ(VelinRGBA::black().contrastRatio(white), 21.0);
    EXPECT_EQ(VelinRGBA::fromHex("#777777").contrastRatio(VelinRGBA::fromHex("#777777")), 1.0);
    const struct {
        uint32_t grey;
        double ratio; // against white, to two decimals
        double threshold;
        bool passes;
    } cases[] = {
        {0x777777, 4.48, 4.5, false},
        {0x767676, 4.54, 4.5, true},
        {0x959595, 3.00, 3.0, false},
        {0x949494, 3.03, 3.0, true},
    };
    for (const auto& c : cases) {
        const double ratio = VelinRGBA::fromRGB(c.grey).contrastRatio(white);
        EXPECT_NEAR(ratio, c.ratio, 0.005) << std::hex << c.grey;
        EXPECT_EQ(ratio >= c.threshold, c.passes) << std::hex << c.grey;
    }
    // A translucent foreground is composited first; 0.999 counts as opaque.
    const VelinRGBA halfBlack(0, 0, 0, 0.5);
    // The translucent colour is composited over the other one before the ratio is taken. Alpha
    // 0.999 rounds to byte 255, so it is treated as opaque black and gives 21.
    EXPECT_EQ(halfBlack.contrastRatio(white), halfBlack.composited(white).contrastRatio(white));
    EXPECT_EQ(VelinRGBA(0, 0, 0, 0.999).contrastRatio(white), 21.0);
}

// definedTokens follows the fixed role order, not insertion order: primary comes first though it
// was set second. merging() takes the argument's colour on shared tokens and leaves the receiver
// unchanged, and setting nullopt removes a token.
TEST(Color, PaletteKeepsRoleOrderAndMergesWithTheArgumentWinning) {
    VelinPalette palette;
    palette.set(VelinColorToken::focusRing, VelinRGBA::white());
    palette.set(VelinColorToken::primary, VelinRGBA::black());
    EXPECT_EQ(palette.definedTokens(), (std::vector{VelinColorToken::primary, VelinColorToken::focusRing}));
    EXPECT_EQ(palette.toJSON(), JSONValue::object({{"primary", "#000000"}, {"focusRing", "#FFFFFF"}}));

    VelinPalette other;
    other.set(VelinColorToken::primary, VelinRGBA::white());
    other.set(VelinColorToken::accent, VelinRGBA::black());
    const VelinPalette merged = palette.merging(other);
    EXPECT_EQ(merged[VelinColorToken::primary], VelinRGBA::white());
    EXPECT_EQ(merged[VelinColorToken::focusRing], VelinRGBA::white());
    EXPECT_EQ(merged[VelinColorToken::accent], VelinRGBA::black());
    EXPECT_EQ(palette[VelinColorToken::primary], VelinRGBA::black());

    palette.set(VelinColorToken::primary, std::nullopt);
    palette.set(VelinColorToken::focusRing, std::nullopt);
    EXPECT_TRUE(palette.isEmpty());
    EXPECT_EQ(palette.toJSON(), JSONValue::object({}));
}

// Decoded tokens come back in role order, and toJSON() decodes back to an equal palette. Errors
// are prefixed by the JSON path. Token names are case sensitive, and an unknown key appears in
// full in the path but only its first 48 characters in quotes. A wrong JSON type and null give
// different messages.
TEST(Color, PaletteJSON) {
    const auto read = [](std::string_view text) {
        const JSONValue tree = JSONReader::parse(text);
        return VelinPalette::decode(KitDecoder(tree).required("light"));
    };
    const VelinPalette palette = read(R"({"light": {"textPrimary": "#0b0b0f", "accent": "#11223344"}})");
    EXPECT_EQ(palette.definedTokens(), (std::vector{VelinColorToken::accent, VelinColorToken::textPrimary}));
    EXPECT_EQ(VelinPalette::decode(KitDecoder(palette.toJSON())), palette);
    EXPECT_TRUE(read(R"({"light": {}})").isEmpty());

    const std::string longKey(60, 'k');
    const std::pair<std::string, std::string> failures[] = {
        {R"({"light": {"primary": "#000", "bogus": "#fff"}})",
         "light.bogus: Unknown colour token \"bogus\"."},
        {R"({"light": {"Primary": "#000"}})", "light.Primary: Unknown colour token \"Primary\"."},
        {R"({"light": {")" + longKey + R"(": "#000"}})",
         "light." + longKey + ": Unknown colour token \"" + longKey.substr(0, 48) + "\"."},
        {R"({"light": {"primary": "#00"}})",
         "light.primary: Invalid colour \"#00\": expected #RGB, #RRGGBB or #RRGGBBAA."},
        {R"({"light": {"primary": 0}})", "wrong type at light.primary."},
        {R"({"light": {"primary": null}})", "missing value at light.primary."},
        {R"({"light": []})", "wrong type at light."},
    };
    for (const auto& [text, reason] : failures) {
        EXPECT_EQ(failureOf([&] { read(text); }), reason) << text;
    }
}

} // namespace
} // namespace corvel
