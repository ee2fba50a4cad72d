/*
 * Tests VelinTheme's JSON decoding, its identifier rule and duplicated(). The helper read parses
 * text with JSONReader and decodes it through a KitDecoder. The helper failure turns a thrown
 * DecodingError into its reason text, so each bad input can be checked against one expected
 * string.
 */
#include <gtest/gtest.h>

#include "base/JSONReader.h"
#include "kit/KitDecoder.h"
#include "kit/VelinTheme.h"

namespace corvel {
namespace {

VelinTheme read(const std::string& text) {
    const JSONValue json = JSONReader::parse(text);
    return VelinTheme::decode(KitDecoder(json));
}

// Returns "decoded" when nothing is thrown, so an input that wrongly decodes fails the comparison
// instead of passing silently.
std::string failure(const std::string& text) {
    try {
        read(text);
    } catch (const DecodingError& error) {
        return error.reason();
    }
    return "decoded";
}

TEST(VelinThemeTest, MinimalObjectTakesEveryDefaultAndWritesAllKeys) {
    // The unknown key "comment" and the null "summary" are both accepted, and the result equals a
    // theme built from id and name alone.
    const VelinTheme theme = read(R"({"id":"a","name":"A","comment":"ignored","summary":null})");
    EXPECT_EQ(theme, VelinTheme("a", "A"));
    EXPECT_EQ(theme.schemaVersion, 1);
    EXPECT_TRUE(theme.light.isEmpty());
    EXPECT_TRUE(theme.hapticsEnabled);
    const JSONValue written = theme.toJSON();
    const auto* members = written.objectValue();
    ASSERT_NE(members, nullptr);
    // toJSON writes all 14 keys even when every value is a default, and it does not carry the
    // unknown "comment" key back out.
    EXPECT_EQ(members->size(), 14u);
    EXPECT_EQ(members->count("comment"), 0u);
    // A whole-valued double such as 1.0 is accepted as the integer 1, while 1.5 is refused in the
    // next test.
    EXPECT_EQ(read(R"({"id":"a","name":"A","schemaVersion":1.0})").schemaVersion, 1);
}

TEST(VelinThemeTest, FailuresNameThePlaceInFieldOrder) {
    // Only the first failure is reported. {"name":5} names the absent id before name's wrong type,
    // an absent key reads "missing field" while a null reads "missing value", and nested keys are
    // joined with dots as in spacing.md.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name":5})", "missing field \"id\"."},
        {R"({"id":"a"})", "missing field \"name\"."},
        {R"({"id":"a","name":null})", "missing value at name."},
        {R"({"id":"a","name":5})", "wrong type at name."},
        {R"({"id":"a","name":"A","light":"x"})", "wrong type at light."},
        {R"({"id":"a","name":"A","hapticsEnabled":1})", "wrong type at hapticsEnabled."},
        {R"({"id":"a","name":"A","spacing":{"md":"x"}})", "wrong type at spacing.md."},
        {R"({"id":"a","name":"A","appearance":"bright"})",
         "appearance: Cannot initialize VelinAppearance from invalid String value bright"},
        {R"({"id":"a","name":"A","schemaVersion":1.5})", "wrong type at schemaVersion."},
    };
    for (const auto& [text, reason] : cases) {
        EXPECT_EQ(failure(text), reason) << text;
    }
}

TEST(VelinThemeTest, IdentifierValidity) {
    // The cases expect lowercase ASCII letters, digits and hyphens, with no hyphen at either end,
    // and a length from 1 to 64.
    const std::pair<std::string, bool> cases[] = {
        {"a", true},
        {"7", true},
        {"a--b", true},
        {"", false},
        {"-a", false},
        {"a-", false},
        {"Ocean", false},
        {"a_b", false},
        {"a.b", false},
        {"caf\u00e9", false},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(VelinThemeID(text).isValid(), valid) << text;
    }
}

TEST(VelinThemeTest, DuplicatedChangesOnlyIdentifierAndName) {
    VelinTheme theme("a", "A", "summary", VelinAppearance::dark);
    theme.schemaVersion = 3;
    theme.radii.small = 2;
    const VelinTheme copy = theme.duplicated("b", "B");
    EXPECT_EQ(copy.id, VelinThemeID("b"));
    EXPECT_EQ(copy.name, "B");
    // Duplicating back to the first id and name gives a theme equal to the original, which shows
    // that schemaVersion 3 and radii.small 2 were carried over unchanged.
    EXPECT_EQ(copy.duplicated("a", "A"), theme);
    EXPECT_EQ(read(R"({"id":"a","name":"A","appearance":"dark"})").palette(true), theme.dark);
}

} // namespace
} // namespace corvel
