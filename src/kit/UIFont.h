#pragma once
// A system font, described by its text style, design and weight.

namespace corvel::ui {

enum class TextStyle { largeTitle, title, title2, headline, body, callout, caption };
enum class FontDesign { default_, rounded, serif, monospaced };
enum class FontWeight { regular, medium, semibold, bold };

struct Font {
    TextStyle style = TextStyle::body;
    FontDesign design = FontDesign::default_;
    FontWeight weight = FontWeight::regular;
    /// Digits of equal width.
    bool hasMonospacedDigits = false;

    static constexpr Font system(TextStyle style, FontDesign design, FontWeight weight) {
        return {style, design, weight, false};
    }
    constexpr Font monospacedDigit() const {
        Font font = *this;
        font.hasMonospacedDigits = true;
        return font;
    }

    friend constexpr bool operator==(const Font&, const Font&) = default;
};

} // namespace corvel::ui
