/*
 * Writes a theme as Swift source: an extension of VelinTheme declaring one constant built from
 * every field. The constant's name comes from the identifier through `propertyName`. Strings go
 * through `literal` and numbers through `numberText`, and palettes list their colours in storage
 * order. The first line comments with the theme's name, cleaned so it cannot end the comment or
 * break the line.
 */
#include "kit/VelinThemeSwiftExporter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unicode/uchar.h>
#include <vector>

#include "base/UnicodeText.h"

namespace corvel {
namespace {

// Names that VelinTheme itself declares; a constant of the same name would
// clash with them.
constexpr std::array<std::string_view, 11> kTakenNames{
    "system", "crystal", "obsidian", "aurora",   "emerald", "solar",
    "ocean",  "neon",    "builtIn",  "examples", "named",
};

// Words of the language that cannot name a constant without backquotes and
// that an identifier of lower-case letters, digits and hyphens can spell.
// clang-format off
constexpr std::array<std::string_view, 51> kReservedWords{
    "default", "class", "struct", "enum", "func", "let", "var", "static",
    "public", "private", "import", "extension", "protocol", "self", "init", "in",
    "for", "if", "else", "switch", "case", "return", "true", "false",
    "nil", "operator", "internal", "do", "while", "repeat", "guard", "try",
    "throw", "throws", "rethrows", "is", "as", "where", "break", "continue",
    "defer", "fallthrough", "catch", "super", "subscript", "deinit", "typealias", "inout",
    "fileprivate", "associatedtype", "precedencegroup",
};
// clang-format on

char32_t firstScalar(std::string_view character) {
    // An empty character gives scalar 0, which is neither alphabetic nor numeric, so it counts as
    // neither a letter nor a number.
    const std::u32string scalars = UnicodeText::scalars(character);
    return scalars.empty() ? 0 : scalars.front();
}

/// A character is a number when its first scalar has a numeric type.
bool isNumber(std::string_view character) {
    // Numeric type covers decimal digits and also other numerals such as fractions.
    return u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)), UCHAR_NUMERIC_TYPE) !=
           U_NT_NONE;
}

/// A character is a letter when its first scalar is alphabetic.
bool isLetter(std::string_view character) {
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

/// The runs of letters and numbers, each as a list of characters.
std::vector<std::vector<std::string>> wordsOf(std::string_view text) {
    // Starts with one empty word; a separator opens a new word only when the current one has
    // characters, so runs of separators collapse. "example-sen-ta" gives [example, sen, ta]; "--"
    // and "" give no words once the trailing empty one is dropped.
    std::vector<std::vector<std::string>> words(1);
    for (std::string& character : UnicodeText::characters(text)) {
        if (isLetter(character) || isNumber(character)) {
            words.back().push_back(std::move(character));
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

/// Whole values below 1e9 as integers ("-0" as "0"), other finite values
/// with four significant digits as printf's "%.4g" writes them, and
/// anything else as "0".
std::string numberText(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    // A value equal to its rounding is whole; the 1e9 bound keeps the cast in range and sends
    // larger values to the general form. So 3 gives "3", 1.5 gives "1.5" and 1e9 gives "1e+09".
    const double whole = std::round(value);
    if (whole == value && std::fabs(value) < 1e9) {
        return std::to_string(static_cast<int64_t>(whole));
    }
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 4);
    return std::string(digits, written.ptr);
}

/// Control characters and line breaks: escaped in literals, dropped from the
/// comment line.
bool isControlOrLineBreak(char32_t scalar) {
    return scalar < 0x20 || scalar == 0x7F || scalar == 0x2028 || scalar == 0x2029;
}

/// The name for the first line's comment: no control characters, at most 80
/// scalars, and no "*/".
std::string commentSafe(std::string_view name) {
    std::u32string kept;
    for (char32_t scalar : UnicodeText::scalars(name)) {
        // The 80-scalar cap counts only kept scalars, so dropped control characters do not use it
        // up.
        if (kept.size() == 80) {
            break;
        }
        if (!isControlOrLineBreak(scalar)) {
            kept.push_back(scalar);
        }
    }
    std::string text = UnicodeText::encode(kept);
    for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at + 3)) {
        text.replace(at, 2, "* /");
    }
    return text;
}

/// "rgb: 0xRRGGBB", with the alpha unless its byte is 255.
std::string colourArguments(const VelinRGBA& colour) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%06X", static_cast<unsigned>(colour.rgbValue()));
    std::string text = std::string("rgb: ") + hex;
    if (!colour.isOpaque()) {
        text += ", alpha: " + numberText(colour.alpha());
    }
    return text;
}

std::string paletteText(const VelinPalette& palette) {
    // An empty palette is written as the bare initializer, with no entry list.
    if (palette.isEmpty()) {
        return "VelinPalette()";
    }
    std::string text = "VelinPalette([\n";
    // Entries follow the storage's own iteration order, one per line, each ending with a comma.
    for (const auto& [role, colour] : palette.storage) {
        text += "            .";
        text += rawValue(role);
        text += ": VelinRGBA(" + colourArguments(colour) + "),\n";
    }
    text += "        ])";
    return text;
}

std::string designText(VelinFontDesign design) {
    // `default` is a reserved word in Swift, so the default design is written in backquotes; every
    // other design is its raw value.
    return design == VelinFontDesign::default_ ? "`default`" : std::string(rawValue(design));
}

} // namespace

std::string VelinThemeSwiftExporter::propertyName(const VelinThemeID& id) {
    const auto words = wordsOf(id.rawValue);
    // An identifier with no letters or digits, such as "" or "--", gets a fixed name.
    if (words.empty()) {
        return "customTheme";
    }
    std::string name;
    // The first word is lowercased whole; each later word has its first character uppercased and
    // the rest lowercased. So "example-sen-ta" gives "exampleSenTa" and "Dark-MODE" gives
    // "darkMode".
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::vector<std::string>& word = words[index];
        std::size_t rest = 0;
        if (index > 0) {
            name += UnicodeText::uppercased(word.front());
            rest = 1;
        }
        for (std::size_t character = rest; character < word.size(); ++character) {
            name += UnicodeText::lowercased(word[character]);
        }
    }
    // A Swift identifier cannot start with a number, so "3d" becomes "theme3d".
    if (!name.empty() && isNumber(UnicodeText::characterPrefix(name, 1))) {
        name.insert(0, "theme");
    }
    // A clash with VelinTheme's own static members gets a suffix: "ocean" becomes "oceanTheme".
    if (std::ranges::find(kTakenNames, name) != kTakenNames.end()) {
        name += "Theme";
    }
    // A reserved word stays usable in backquotes: "default" becomes "`default`".
    if (std::ranges::find(kReservedWords, name) != kReservedWords.end()) {
        name = "`" + name + "`";
    }
    return name;
}

std::string VelinThemeSwiftExporter::literal(std::string_view text) {
    std::string out = "\"";
    for (char32_t scalar : UnicodeText::scalars(text)) {
        switch (scalar) {
        case 0x00:
            out += "\\0";
            continue;
        case 0x09:
            out += "\\t";
            continue;
        case 0x0A:
            out += "\\n";
            continue;
        case 0x0D:
            out += "\\r";
            continue;
        case U'"':
            out += "\\\"";
            continue;
        case U'\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        if (isControlOrLineBreak(scalar)) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(scalar));
            out += escape;
        } else {
            UnicodeText::append(out, scalar);
        }
    }
    out += '"';
    return out;
}

std::string VelinThemeSwiftExporter::source(const VelinTheme& theme,
                                            const std::optional<std::string>& moduleImport) {
    // The name appears unescaped only in this comment, so it is cleaned with commentSafe;
    // everywhere else it goes through literal.
    std::string text = "// Theme \"" + commentSafe(theme.name) + "\" exported by Corvel Kit. Edit freely.\n";
    text += "import SwiftUI\n";
    // The optional module import is written as given, unchecked.
    if (moduleImport) {
        text += "import " + *moduleImport + "\n";
    }
    text += "\n";
    text += "extension VelinTheme {\n";
    // The arguments appear in the order of the theme's fields.
    text += "    static let " + propertyName(theme.id) + " = VelinTheme(\n";
    text += "        id: " + literal(theme.id.rawValue) + ",\n";
    text += "        name: " + literal(theme.name) + ",\n";
    text += "        summary: " + literal(theme.summary) + ",\n";
    text += "        appearance: ." + std::string(rawValue(theme.appearance)) + ",\n";
    text += "        light: " + paletteText(theme.light) + ",\n";
    text += "        dark: " + paletteText(theme.dark) + ",\n";
    const VelinTypography& type = theme.typography;
    text += "        typography: VelinTypography(design: ." + designText(type.design) + ", headingWeight: ." +
            std::string(rawValue(type.headingWeight)) + ", bodyWeight: ." +
            std::string(rawValue(type.bodyWeight)) + "),\n";
    const VelinSpacing& spacing = theme.spacing;
    text += "        spacing: VelinSpacing(xxs: " + numberText(spacing.xxs) +
            ", xs: " + numberText(spacing.xs) + ", sm: " + numberText(spacing.sm) +
            ", md: " + numberText(spacing.md) + ", lg: " + numberText(spacing.lg) +
            ", xl: " + numberText(spacing.xl) + ", xxl: " + numberText(spacing.xxl) + "),\n";
    const VelinRadii& radii = theme.radii;
    text += "        radii: VelinRadii(small: " + numberText(radii.small) +
            ", medium: " + numberText(radii.medium) + ", large: " + numberText(radii.large) +
            ", extraLarge: " + numberText(radii.extraLarge) + "),\n";
    const VelinMotion& motion = theme.motion;
    text += "        motion: VelinMotion(style: ." + std::string(rawValue(motion.style)) +
            ", fast: " + numberText(motion.fast) + ", standard: " + numberText(motion.standard) +
            ", slow: " + numberText(motion.slow) + "),\n";
    text += "        density: ." + std::string(rawValue(theme.density)) + ",\n";
    // An absent material tint is written as nil, and a present one as its raw value with a leading
    // dot.
    const std::string tint = theme.velin.tint ? "." + std::string(rawValue(*theme.velin.tint)) : "nil";
    text += "        velin: VelinMaterialTokens(variant: ." + std::string(rawValue(theme.velin.variant)) +
            ", tint: " + tint + "),\n";
    text += std::string("        hapticsEnabled: ") + (theme.hapticsEnabled ? "true" : "false") + "\n";
    text += "    )\n";
    text += "}\n";
    return text;
}

} // namespace corvel
