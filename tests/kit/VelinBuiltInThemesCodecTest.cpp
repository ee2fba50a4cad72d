/*
 * Validates every built-in and example theme and round-trips each one through VelinThemeCodec. It
 * also checks that the material tint is written only when a theme has one.
 */
#include <gtest/gtest.h>

#include "kit/VelinThemeCodec.h"
#include "kit/VelinThemeValidator.h"

namespace corvel {
namespace {

TEST(VelinBuiltInThemesCodecTest, EveryThemeIsValidAndSurvivesItsFile) {
    for (const auto* list : {&VelinTheme::builtIn(), &VelinTheme::examples()}) {
        for (const VelinTheme& theme : *list) {
            SCOPED_TRACE(theme.id.rawValue);
            // Each validator issue becomes its own failure with its description, so one bad theme
            // reports all of its issues.
            for (const VelinThemeIssue& issue : VelinThemeValidator::validate(theme)) {
                ADD_FAILURE() << issue.description();
            }
            const std::string file = VelinThemeCodec::encode(theme);
            EXPECT_EQ(VelinThemeCodec::decode(file), theme);
            // Encoding the decoded theme must reproduce the file exactly, so key order and layout
            // must not vary from one encode to the next.
            EXPECT_EQ(VelinThemeCodec::encode(VelinThemeCodec::decode(file)), file);
        }
    }
}

TEST(VelinBuiltInThemesCodecTest, TintIsWrittenOnlyWhenThereIsOne) {
    // The searched text fixes the layout: a two-space indent, " : " separators, and tint as the
    // first member of the velin object.
    EXPECT_NE(
        VelinThemeCodec::encode(VelinTheme::aurora()).find("  \"velin\" : {\n    \"tint\" : \"primary\",\n"),
        std::string::npos);
    EXPECT_EQ(VelinThemeCodec::encode(VelinTheme::crystal()).find("\"tint\""), std::string::npos);
}

} // namespace
} // namespace corvel
