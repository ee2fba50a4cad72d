/*
 * Tests VelinThemeSwiftExporter, which writes a theme as Swift source. The output is a comment
 * line carrying the theme's name, imports, and an extension with one static property whose
 * initializer lists every token in a fixed layout. Two golden strings pin the whole text for
 * built-in themes. The other tests read single lines by position, so they depend on that layout
 * not shifting. They cover number formatting, palette entry order and alpha, string escaping, the
 * name cleaned for the comment line, and the property name derived from the id.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

#include "kit/VelinThemeSwiftExporter.h"

namespace corvel {
namespace {

/// Line `number` (from 1) of the text.
std::string lineOf(const std::string& text, std::size_t number) {
    // Reads one line per step and stops at the requested line or at the end of the text; a number
    // of 0 returns an empty string.
    std::istringstream stream(text);
    std::string line;
    for (std::size_t index = 0; index < number && std::getline(stream, line); ++index) {
    }
    return line;
}

std::string exported(const VelinTheme& theme) {
    // With no module, only the SwiftUI import is written.
    return VelinThemeSwiftExporter::source(theme, std::nullopt);
}

// The lines of a theme with the standard tokens, after its palettes.
constexpr std::string_view kStandardTokenLines =
    R"golden(        typography: VelinTypography(design: .`default`, headingWeight: .semibold, bodyWeight: .regular),
        spacing: VelinSpacing(xxs: 4, xs: 8, sm: 12, md: 16, lg: 24, xl: 32, xxl: 48),
        radii: VelinRadii(small: 8, medium: 14, large: 22, extraLarge: 30),
        motion: VelinMotion(style: .smooth, fast: 0.15, standard: 0.25, slow: 0.4),
        density: .regular,
        velin: VelinMaterialTokens(variant: .regular, tint: nil),
        hapticsEnabled: true
    )
}
)golden";

// With a module name, an extra import line follows the SwiftUI one, and palette entries are
// written one per line with trailing commas.
TEST(VelinThemeSwiftExporterTest, ExampleThemeWithModule) {
    const std::string head = R"golden(// Theme "KALDE (example)" exported by Corvel Kit. Edit freely.
import SwiftUI
import CorvelKit

extension VelinTheme {
    static let exampleKalde = VelinTheme(
        id: "example-kalde",
        name: "KALDE (example)",
        summary: "Illustrative palette for documentation. Not the product's actual brand colours.",
        appearance: .system,
        light: VelinPalette([
            .primary: VelinRGBA(rgb: 0x6D28D9),
            .accent: VelinRGBA(rgb: 0x0E7490),
            .focusRing: VelinRGBA(rgb: 0x6D28D9),
        ]),
        dark: VelinPalette([
            .primary: VelinRGBA(rgb: 0xC4B5FD),
            .accent: VelinRGBA(rgb: 0x67E8F9),
            .focusRing: VelinRGBA(rgb: 0xC4B5FD),
        ]),
)golden";
    EXPECT_EQ(VelinThemeSwiftExporter::source(VelinTheme::exampleKalde(), "CorvelKit"),
              head + std::string(kStandardTokenLines));
}

// Empty palettes are written as VelinPalette() with no entry list, which shortens the head by six
// lines.
TEST(VelinThemeSwiftExporterTest, SystemThemeWithoutModule) {
    const std::string head = R"golden(// Theme "System" exported by Corvel Kit. Edit freely.
import SwiftUI

extension VelinTheme {
    static let systemTheme = VelinTheme(
        id: "system",
        name: "System",
        summary: "System colours and accent. The safest choice inside an existing app.",
        appearance: .system,
        light: VelinPalette(),
        dark: VelinPalette(),
)golden";
    EXPECT_EQ(exported(VelinTheme::system()), head + std::string(kStandardTokenLines));
}

TEST(VelinThemeSwiftExporterTest, EveryTokenChoiceIsWritten) {
    VelinTheme theme = VelinTheme::aurora().duplicated("x", "X");
    theme.summary = "";
    theme.appearance = VelinAppearance::dark;
    theme.typography.bodyWeight = VelinFontWeight::medium;
    // 12.5 is written as is, while the other radii are whole and get no decimal point.
    theme.radii = {6, 12.5, 18, 26};
    theme.density = VelinDensity::comfortable;
    theme.velin.variant = VelinVariant::clear;
    theme.hapticsEnabled = false;
    const std::string text = VelinThemeSwiftExporter::source(theme, "MyDesign");
    const std::pair<std::size_t, const char*> lines[] = {
        {3, "import MyDesign"},
        {9, "        summary: \"\","},
        {10, "        appearance: .dark,"},
        // Every role of a full palette, in role order.
        {11, "        light: VelinPalette(["},
        {12, "            .primary: VelinRGBA(rgb: 0x4F46E5),"},
        {23, "            .focusRing: VelinRGBA(rgb: 0x6366F1),"},
        {24, "        ]),"},
        {25, "        dark: VelinPalette(["},
        {38, "        ]),"},
        {39, "        typography: VelinTypography(design: .rounded, headingWeight: .semibold, bodyWeight: "
             ".medium),"},
        {41, "        radii: VelinRadii(small: 6, medium: 12.5, large: 18, extraLarge: 26),"},
        {42, "        motion: VelinMotion(style: .snappy, fast: 0.15, standard: 0.25, slow: 0.4),"},
        {43, "        density: .comfortable,"},
        {44, "        velin: VelinMaterialTokens(variant: .clear, tint: .primary),"},
        {45, "        hapticsEnabled: false"},
        {46, "    )"},
        {47, "}"},
    };
    for (const auto& [number, line] : lines) {
        EXPECT_EQ(lineOf(text, number), line) << "line " << number;
    }
    EXPECT_TRUE(text.ends_with("\n    )\n}\n"));
}

// The expected forms show whole numbers with no decimal point, at most four significant digits,
// exponent form for large or tiny values, and 0 for negative zero, NaN and both infinities.
// 999999999 stays in full, but 1e9 switches to exponent form.
TEST(VelinThemeSwiftExporterTest, NumberForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {4, "4"},
        {-3, "-3"},
        {-0.0, "0"},
        {0.15, "0.15"},
        {12.25, "12.25"},
        {-2.5, "-2.5"},
        {0.123456, "0.1235"},
        {12345.5, "1.235e+04"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {999999999, "999999999"},
        {1e9, "1e+09"},
        {-1e9, "-1e+09"},
        {nan, "0"},
        {infinity, "0"},
        {-infinity, "0"},
    };
    for (const auto& [value, text] : cases) {
        VelinTheme theme("x", "X");
        theme.spacing.xxs = value;
        const std::string line = lineOf(exported(theme), 13);
        EXPECT_EQ(line, "        spacing: VelinSpacing(xxs: " + std::string(text) +
                            ", xs: 8, sm: 12, md: 16, lg: 24, xl: 32, xxl: 48),")
            << value;
    }
}

TEST(VelinThemeSwiftExporterTest, PaletteEntriesInRoleOrderWithAlphaWhenNotOpaque) {
    VelinTheme theme("x", "X");
    // The roles are set out of order on purpose; the output must follow role order.
    theme.light.set(VelinColorToken::focusRing, VelinRGBA::fromRGB(0x0000FF, 0.999));
    theme.light.set(VelinColorToken::accent, VelinRGBA::fromRGB(0x00FF00, 0.5));
    theme.light.set(VelinColorToken::primary, VelinRGBA::fromHex("#ABCDEF80"));
    theme.light.set(VelinColorToken::surface, VelinRGBA::fromRGB(0x000001, 0));
    const std::string text = exported(theme);
    EXPECT_EQ(lineOf(text, 10), "        light: VelinPalette([");
    // 128/255 ≈ 0.50196 is written as 0.502. The 0.999 alpha of focusRing is expected to be
    // written as opaque, with no alpha.
    EXPECT_EQ(lineOf(text, 11), "            .primary: VelinRGBA(rgb: 0xABCDEF, alpha: 0.502),");
    EXPECT_EQ(lineOf(text, 12), "            .accent: VelinRGBA(rgb: 0x00FF00, alpha: 0.5),");
    EXPECT_EQ(lineOf(text, 13), "            .surface: VelinRGBA(rgb: 0x000001, alpha: 0),");
    EXPECT_EQ(lineOf(text, 14), "            .focusRing: VelinRGBA(rgb: 0x0000FF),");
    EXPECT_EQ(lineOf(text, 15), "        ]),");
    EXPECT_EQ(lineOf(text, 16), "        dark: VelinPalette(),");
}

TEST(VelinThemeSwiftExporterTest, Literal) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"tab\tline\nreturn\r", R"("tab\tline\nreturn\r")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"\x1b[31m", R"("\u{1b}[31m")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"a\u2028b\u2029c", R"("a\u{2028}b\u{2029}c")"},
        // Beyond the ASCII controls and the two separators, text is copied.
        {"caf\u00e9 \u0085 \U0001F600", "\"caf\u00e9 \u0085 \U0001F600\""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(VelinThemeSwiftExporter::literal(text), expected) << expected;
    }
}

TEST(VelinThemeSwiftExporterTest, NameInTheCommentLineAndInItsLiteral) {
    std::string eighty;
    for (int i = 0; i < 80; ++i) {
        eighty += "\u00e9";
    }
    const std::pair<std::string, std::string> cases[] = {
        {"line\nfeed\ttab */ end", "linefeedtab * / end"},
        {"\r\x7f\u2028\u2029kept \u0085", "kept \u0085"},
        // 80 scalars are kept, counted after the drop; "*/" is replaced after the cut.
        {"\n" + eighty + "z", eighty},
        {std::string(78, 'x') + "*/yy", std::string(78, 'x') + "* /"},
        {std::string(79, 'x') + "*/", std::string(79, 'x') + "*"},
        {"a*/*/b", "a* /* /b"},
    };
    for (const auto& [name, safe] : cases) {
        const std::string text = exported(VelinTheme("x", name));
        EXPECT_EQ(lineOf(text, 1), "// Theme \"" + safe + "\" exported by Corvel Kit. Edit freely.") << safe;
    }
    const std::string text = exported(VelinTheme("x", "line\nfeed\ttab */ end"));
    EXPECT_NE(text.find("        name: \"line\\nfeed\\ttab */ end\",\n"), std::string::npos);
}

// Hyphens and underscores split the id into words. The first word is lowercased and later words
// are capitalised, including non-ASCII letters. An id with no words becomes customTheme, and a
// leading digit in any script gets a "theme" prefix. The listed built-in names get a "Theme"
// suffix, and reserved words are wrapped in backticks. "in-do" joins to inDo and so needs none.
TEST(VelinThemeSwiftExporterTest, PropertyName) {
    const std::pair<const char*, const char*> cases[] = {
        {"example-kalde", "exampleKalde"},
        {"my-ocean", "myOcean"},
        {"a--b-", "aB"},
        {"x2-3y", "x23y"},
        {"MY_OCEAN", "myOcean"},
        {"caf\u00e9-\u00fcber", "caf\u00e9\u00dcber"},
        {"---", "customTheme"},
        {"", "customTheme"},
        // A leading digit, in any script.
        {"2024-night", "theme2024Night"},
        {"\u0663-night", "theme\u0663Night"},
        // Names the built-in themes take.
        {"ocean", "oceanTheme"},
        {"system", "systemTheme"},
        {"built-in", "builtInTheme"},
        {"examples", "examplesTheme"},
        {"named", "namedTheme"},
        {"neon-2", "neon2"},
        // Reserved words.
        {"default", "`default`"},
        {"self", "`self`"},
        {"in", "`in`"},
        {"internal", "`internal`"},
        {"do", "`do`"},
        {"while", "`while`"},
        {"fileprivate", "`fileprivate`"},
        {"precedencegroup", "`precedencegroup`"},
        {"associatedtype", "`associatedtype`"},
        {"is", "`is`"},
        {"in-do", "inDo"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(VelinThemeSwiftExporter::propertyName(id), name) << id;
    }
    EXPECT_EQ(lineOf(exported(VelinTheme("2024-night", "N")), 5),
              "    static let theme2024Night = VelinTheme(");
    // A reserved word keeps its backticks in the static let declaration as well.
    EXPECT_EQ(lineOf(exported(VelinTheme("repeat", "R")), 5), "    static let `repeat` = VelinTheme(");
}

} // namespace
} // namespace corvel
