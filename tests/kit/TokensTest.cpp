/*
 * Tests the design token records as they are decoded from JSON through KitDecoder, written back
 * with toJSON, round-tripped through text, scaled by a density factor and hashed; it also checks
 * control metrics per platform. The helper templates wrap each record under a "t" key, so every
 * failure path starts with "t". throughText writes a record out and decodes it again, checking
 * that writing and reading agree.
 */
#include <gtest/gtest.h>

#include "base/JSONReader.h"
#include "base/JSONWriter.h"
#include "kit/FailureText.h"
#include "kit/KitDecoder.h"
#include "kit/VelinControlMetrics.h"
#include "kit/VelinDensity.h"
#include "kit/VelinMaterialTokens.h"
#include "kit/VelinMotion.h"
#include "kit/VelinPalette.h"
#include "kit/VelinRadii.h"
#include "kit/VelinSpacing.h"
#include "kit/VelinTypography.h"

namespace corvel {
namespace {

// Parses the text and decodes the record from its "t" member. A missing or null "t" makes required
// throw before decode runs.
template <class Record> Record read(std::string_view text) {
    const JSONValue tree = JSONReader::parse(text);
    return Record::decode(KitDecoder(tree).required("t"));
}

// Captures text by reference; failureOf runs the read at once, so the reference stays valid.
template <class Record> std::string failureReading(std::string_view text) {
    return failureOf([&] { read<Record>(text); });
}

// Written as text and read back.
template <class Record> Record throughText(const Record& record) {
    // The round-trip cases below compare doubles exactly. The digits written with shortest
    // fractions must therefore read back as the same values, which the 0.1 and 1e-7 cases check.
    const std::string text = JSONWriter::write(JSONValue::object({{"t", record.toJSON()}}),
                                               JSONWriter::Layout::pretty, JSONWriter::Fractions::shortest);
    return read<Record>(text);
}

TEST(Tokens, EmptyObjectsAndNullMembersReadAsTheStandardValues) {
    // An empty object, a null member and an unknown key such as "other" all leave the standard
    // values in place.
    EXPECT_EQ(read<VelinSpacing>(R"({"t": {}})"), VelinSpacing::standard());
    EXPECT_EQ(read<VelinRadii>(R"({"t": {"small": null, "other": "x"}})"), VelinRadii::standard());
    EXPECT_EQ(read<VelinMotion>(R"({"t": {"style": null}})"), VelinMotion::standardMotion());
    EXPECT_EQ(read<VelinTypography>(R"({"t": {}})"), VelinTypography::standard());
    EXPECT_EQ(read<VelinMaterialTokens>(R"({"t": {"tint": null}})"), VelinMaterialTokens::standard());
}

TEST(Tokens, MembersGivenReplaceOnlyTheirOwnDefault) {
    // values() lists the seven steps from xxs upward. md is the fourth, so only 16 becomes 20.
    EXPECT_EQ(read<VelinSpacing>(R"({"t": {"md": 20}})").values(),
              (std::vector<double>{4, 8, 12, 20, 24, 32, 48}));
    EXPECT_EQ(read<VelinRadii>(R"({"t": {"extraLarge": 31.5}})"), (VelinRadii{8, 14, 22, 31.5}));
    EXPECT_EQ(read<VelinMotion>(R"({"t": {"style": "bouncy", "slow": 0.6}})"),
              (VelinMotion{VelinMotionStyle::bouncy, 0.15, 0.25, 0.6}));
    EXPECT_EQ(read<VelinTypography>(R"({"t": {"design": "default", "bodyWeight": "bold"}})"),
              (VelinTypography{VelinFontDesign::default_, VelinFontWeight::semibold, VelinFontWeight::bold}));
    EXPECT_EQ(read<VelinMaterialTokens>(R"({"t": {"variant": "clear", "tint": "accent"}})"),
              (VelinMaterialTokens{VelinVariant::clear, VelinColorToken::accent}));
    // A negative xxs and a zero xs are kept as given.
    EXPECT_EQ(read<VelinSpacing>(R"({"t": {"xxs": -3, "xs": 0}})").values().front(), -3)
        << "nothing is clamped";
}

TEST(Tokens, AMemberOfTheWrongTypeOrAnUnknownCaseFailsTheWhole) {
    // A bad member fails the whole decode instead of falling back to its default. The string "16"
    // and the boolean true are not read as numbers, an array for "t" is a wrong type, and a null
    // "t" is a missing value.
    const std::pair<std::string, std::string> spacing[] = {
        {R"({"t": {"md": "16"}})", "wrong type at t.md."},
        {R"({"t": {"md": true}})", "wrong type at t.md."},
        {R"({"t": []})", "wrong type at t."},
        {R"({"t": null})", "missing value at t."},
    };
    for (const auto& [text, reason] : spacing) {
        EXPECT_EQ(failureReading<VelinSpacing>(text), reason) << text;
    }
    // Enumeration names match exactly, so "Smooth" fails on its capital letter.
    EXPECT_EQ(failureReading<VelinMotion>(R"({"t": {"style": "Smooth"}})"),
              "t.style: Cannot initialize VelinMotionStyle from invalid String value Smooth");
    EXPECT_EQ(failureReading<VelinMotion>(R"({"t": {"fast": [0.1]}})"), "wrong type at t.fast.");
    EXPECT_EQ(failureReading<VelinTypography>(R"({"t": {"headingWeight": "heavy"}})"),
              "t.headingWeight: Cannot initialize VelinFontWeight from invalid String value heavy");
    EXPECT_EQ(failureReading<VelinMaterialTokens>(R"({"t": {"tint": "Accent"}})"),
              "t.tint: Cannot initialize VelinColorToken from invalid String value Accent");
}

TEST(Tokens, WritingWritesEveryMemberAndTheTintOnlyWhenPresent) {
    // Spacing writes all seven steps, even when each one equals the standard.
    EXPECT_EQ(VelinSpacing::standard().toJSON().objectValue()->size(), 7u);
    EXPECT_EQ(VelinMotion::standardMotion().toJSON(),
              JSONValue::object({{"style", "smooth"},
                                 {"fast", JSONValue::number(0.15)},
                                 {"standard", JSONValue::number(0.25)},
                                 {"slow", JSONValue::number(0.4)}}));
    EXPECT_EQ(
        VelinTypography::standard().toJSON(),
        JSONValue::object({{"design", "default"}, {"headingWeight", "semibold"}, {"bodyWeight", "regular"}}));
    // An absent tint is left out, so the standard tokens write only the variant.
    EXPECT_EQ(VelinMaterialTokens::standard().toJSON(), JSONValue::object({{"variant", "regular"}}));
    EXPECT_EQ((VelinMaterialTokens{VelinVariant::clear, VelinColorToken::accent}).toJSON(),
              JSONValue::object({{"variant", "clear"}, {"tint", "accent"}}));

    EXPECT_EQ(throughText(VelinSpacing::standard()), VelinSpacing::standard());
    // Tiny, negative and very large values check that the written digits read back unchanged.
    EXPECT_EQ(throughText(VelinSpacing{0.1, 1e-7, -2.5, 16, 24, 1e17, 48}),
              (VelinSpacing{0.1, 1e-7, -2.5, 16, 24, 1e17, 48}));
    EXPECT_EQ(throughText(VelinRadii::standard()), VelinRadii::standard());
    EXPECT_EQ(throughText(VelinMotion{VelinMotionStyle::snappy, 0.1, 0.3, 1}),
              (VelinMotion{VelinMotionStyle::snappy, 0.1, 0.3, 1}));
    EXPECT_EQ(
        throughText(VelinTypography{VelinFontDesign::serif, VelinFontWeight::bold, VelinFontWeight::medium}),
        (VelinTypography{VelinFontDesign::serif, VelinFontWeight::bold, VelinFontWeight::medium}));
    EXPECT_EQ(throughText(VelinMaterialTokens{VelinVariant::clear, VelinColorToken::focusRing}),
              (VelinMaterialTokens{VelinVariant::clear, VelinColorToken::focusRing}));
}

TEST(Tokens, ScaledRoundsEveryStepHalvesAwayFromZero) {
    const VelinSpacing& standard = VelinSpacing::standard();
    // Each case scales every step and rounds it. Compact (0.8) turns the standard {4, 8, 12, 16,
    // 24, 32, 48} into {3.2, 6.4, 9.6, 12.8, 19.2, 25.6, 38.4}, which rounds to {3, 6, 10, 13, 19,
    // 26, 38}. Comfortable (1.2) gives 14.4 → 14 and 57.6 → 58.
    const struct {
        VelinSpacing spacing;
        double factor;
        // With factor 1, 2.5 → 3, -2.5 → -3, 4.5 → 5 and -0.5 → -1: halves move away from zero,
        // not to the even neighbour. A factor of ±2.5 on 1 gives ±3.
        std::vector<double> expected;
    } cases[] = {
        {standard, spacingMultiplier(VelinDensity::compact), {3, 6, 10, 13, 19, 26, 38}},
        {standard, spacingMultiplier(VelinDensity::regular), {4, 8, 12, 16, 24, 32, 48}},
        {standard, spacingMultiplier(VelinDensity::comfortable), {5, 10, 14, 19, 29, 38, 58}},
        {standard, 0, {0, 0, 0, 0, 0, 0, 0}},
        {standard, -0.5, {-2, -4, -6, -8, -12, -16, -24}},
        {{2.5, -2.5, 4.5, 0.49, -0.5, 1.5, 2}, 1, {3, -3, 5, 0, -1, 2, 2}},
        {{1, 1, 1, 1, 1, 1, 1}, 2.5, {3, 3, 3, 3, 3, 3, 3}},
        {{1, 1, 1, 1, 1, 1, 1}, -2.5, {-3, -3, -3, -3, -3, -3, -3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.spacing.scaled(c.factor).values(), c.expected) << c.factor;
    }
    // Indexing by step reads the unscaled standard value for lg.
    EXPECT_EQ(standard[VelinSpacingStep::lg], 24);
}

TEST(Tokens, ControlMetricsPerPlatform) {
    using Size = VelinControlSize;
    // Each array holds the values for one size at every position, and the loop indexes it by the
    // size's underlying value.
    const struct {
        VelinPlatform platform;
        double hitTarget;
        std::array<double, 3> height, padding, icon;
    } cases[] = {
        {VelinPlatform::iOS, 44, {34, 44, 54}, {12, 16, 22}, {15, 18, 22}},
        {VelinPlatform::iPadOS, 44, {34, 44, 54}, {12, 16, 22}, {15, 18, 22}},
        {VelinPlatform::macOS, 24, {24, 30, 38}, {8, 12, 16}, {12, 14, 17}},
    };
    for (const auto& c : cases) {
        const VelinControlMetrics metrics(c.platform);
        EXPECT_EQ(metrics.minimumHitTarget(), c.hitTarget);
        for (const Size size : allCases<Size>()) {
            // The size's underlying integer becomes the row index. This needs allCases to list
            // three sizes numbered 0, 1 and 2 in order, with large last.
            const auto row = static_cast<std::size_t>(size);
            EXPECT_EQ(metrics.height(size), c.height[row]) << rawValue(c.platform) << rawValue(size);
            EXPECT_EQ(metrics.horizontalPadding(size), c.padding[row])
                << rawValue(c.platform) << rawValue(size);
            EXPECT_EQ(metrics.iconSize(size), c.icon[row]) << rawValue(c.platform) << rawValue(size);
        }
    }
    // duration reads the seconds for a speed from the motion record; 0.25 and 0.4 are the standard
    // values written above.
    EXPECT_EQ(VelinMotion::standardMotion().duration(VelinMotionSpeed::standard), 0.25);
    EXPECT_EQ(VelinMotion::standardMotion().duration(VelinMotionSpeed::slow), 0.4);
}

TEST(Tokens, EqualValuesHashEqual) {
    // std::decay_t strips the const reference from decltype, so the std::hash specialisation for
    // the record's own type is used.
    const auto hashOf = [](const auto& value) { return std::hash<std::decay_t<decltype(value)>>{}(value); };
    EXPECT_EQ(hashOf(read<VelinSpacing>(R"({"t": {"md": 16.0}})")), hashOf(VelinSpacing::standard()));
    // 0.0 and -0.0 compare equal as doubles, so the hashes must also match.
    EXPECT_EQ(hashOf(VelinSpacing{0.0, 1, 1, 1, 1, 1, 1}), hashOf(VelinSpacing{-0.0, 1, 1, 1, 1, 1, 1}));
    // The same four radii in a different order must hash differently, so the position of each
    // member counts.
    EXPECT_NE(hashOf(VelinRadii::standard()), hashOf(VelinRadii{14, 8, 22, 30}));
    EXPECT_EQ(hashOf(read<VelinMaterialTokens>(R"({"t": {"tint": "accent"}})")),
              hashOf(VelinMaterialTokens{VelinVariant::regular, VelinColorToken::accent}));
    // The three-digit form with a leading # and the six-digit form without one must give equal
    // colours and equal hashes.
    EXPECT_EQ(hashOf(VelinRGBA::fromHex("#abc")), hashOf(VelinRGBA::fromHex("aabbcc")));
    VelinPalette palette;
    palette.set(VelinColorToken::accent, VelinRGBA::white());
    // A palette filled with set and one built from a list hash alike when they hold the same
    // entries.
    EXPECT_EQ(hashOf(palette), hashOf(VelinPalette({{VelinColorToken::accent, VelinRGBA::white()}})));
    EXPECT_EQ(hashOf(VelinControlMetrics(VelinPlatform::iOS)),
              hashOf(VelinControlMetrics(VelinPlatform::iOS)));
    // An empty object decodes to the standard motion and typography, so the hashes match the
    // standard records.
    EXPECT_EQ(hashOf(VelinMotion::standardMotion()), hashOf(read<VelinMotion>(R"({"t": {}})")));
    EXPECT_EQ(hashOf(VelinTypography::standard()), hashOf(read<VelinTypography>(R"({"t": {}})")));
}

} // namespace
} // namespace corvel
