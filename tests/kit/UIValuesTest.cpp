/*
 * Checks UI value types: colours resolving against a colour scheme, and font, animation and
 * rounded rectangle descriptors comparing by value.
 */
#include <gtest/gtest.h>

#include "kit/UIAnimation.h"
#include "kit/UIColor.h"
#include "kit/UIFont.h"
#include "kit/UIShape.h"

namespace corvel::ui {
namespace {

TEST(UIValues, ColoursResolveByScheme) {
    // light keeps the default colour scheme; only dark is changed.
    EnvironmentValues light, dark;
    dark.colorScheme = ColorScheme::dark;
    const Color fixed = Color::sRGB(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(fixed.resolve(light), (Color::Resolved{0.1, 0.2, 0.3, 0.4}));
    // A colour given as fixed sRGB resolves the same under either scheme.
    EXPECT_EQ(fixed.resolve(dark), fixed.resolve(light));
    EXPECT_EQ(Color::named(Color::Named::white).resolve(dark), (Color::Resolved{1, 1, 1, 1}));
    // These colours only need to differ between the schemes; their values are not checked.
    for (const Color& varying :
         {Color::named(Color::Named::primary), Color::system(Color::System::windowBackground),
          Color::system(Color::System::separator)}) {
        EXPECT_NE(varying.resolve(light), varying.resolve(dark));
    }
}

TEST(UIValues, DescriptorsCompareByValue) {
    const Font font = Font::system(TextStyle::title, FontDesign::rounded, FontWeight::bold);
    EXPECT_FALSE(font.hasMonospacedDigits);
    EXPECT_TRUE(font.monospacedDigit().hasMonospacedDigits);
    // font is const, so monospacedDigit must return a separate descriptor with the flag set. The
    // flag takes part in equality.
    EXPECT_NE(font, font.monospacedDigit());
    EXPECT_EQ(Animation::spring(0.25, 1.0, 0), Animation::spring(0.25, 1.0, 0));
    EXPECT_NE(Animation::spring(0.25, 1.0, 0), Animation::easeInOut(0.25));
    // A RoundedRectangle given only a radius uses continuous corners.
    EXPECT_EQ(RoundedRectangle{8}.style, RoundedCornerStyle::continuous);
}

} // namespace
} // namespace corvel::ui
