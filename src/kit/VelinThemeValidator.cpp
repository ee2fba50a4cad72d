/*
 * Checks a theme against fixed content rules and collects every problem it finds instead of
 * stopping at the first one. validate runs its rules top to bottom, appending errors as it goes.
 * It then adds the contrast warnings of the light palette, followed by those of the dark palette,
 * from contrastIssues. isUsable reduces that list to a single yes or no. The helpers in the
 * anonymous namespace hold the range, blank-text and number-formatting details so the rules stay
 * one line each.
 */
#include "kit/VelinThemeValidator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/UnicodeText.h"

namespace corvel {

// The severity's raw text, then ": ", then the message, with nothing added after.
std::string VelinThemeIssue::description() const {
    return std::string(rawValue(severity)) + ": " + message;
}

namespace {

using Severity = VelinThemeIssue::Severity;
using Code = VelinThemeIssue::Code;

// Closed range from 0 to upper: infinities fail isfinite, and an empty list passes because all_of
// holds vacuously.
bool allWithin(const std::vector<double>& values, double upper) {
    // NaN fails both comparisons; −0 passes.
    return std::all_of(values.begin(), values.end(),
                       [upper](double v) { return std::isfinite(v) && v >= 0 && v <= upper; });
}

bool isBlank(std::string_view text) {
    // Works on decoded Unicode scalars, so non-ASCII white space also counts as blank; empty text
    // is blank too.
    const std::u32string scalars = UnicodeText::scalars(text);
    return std::all_of(scalars.begin(), scalars.end(), UnicodeText::isWhiteSpace);
}

/// Two decimals, as "%.2f" writes them, whatever the locale.
std::string twoDecimals(double value) {
    // to_chars ignores the locale, so the separator is always a point; for example 4.5 gives
    // "4.50".
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    return std::string(digits, written.ptr);
}

} // namespace

// No rule depends on another passing: a theme can collect several errors at once, and their order
// follows the order of the checks below.
std::vector<VelinThemeIssue> VelinThemeValidator::validate(const VelinTheme& theme) {
    std::vector<VelinThemeIssue> issues;
    const auto error = [&](Code code, std::string message) {
        issues.push_back({Severity::error, code, std::move(message)});
    };
    // Only version 1 is accepted; any other number, including 0 or a newer one, is an error that
    // names the version found.
    if (theme.schemaVersion != 1) {
        error(Code::unsupportedSchema,
              "Schema version " + std::to_string(theme.schemaVersion) + " is not supported (current: 1).");
    }
    if (!theme.id.isValid()) {
        error(Code::invalidIdentifier,
              "The identifier must be 1 to 64 lower-case letters, digits or hyphens.");
    }
    // An empty or all-white-space name raises emptyName; 81 spaces raise both emptyName and
    // nameTooLong.
    if (isBlank(theme.name)) {
        error(Code::emptyName, "The theme has no name.");
    }
    // Counts characters as UnicodeText measures them, not bytes, so a long name of multi-byte
    // letters is not penalised for its encoding.
    if (UnicodeText::characterCount(theme.name) > 80) {
        error(Code::nameTooLong, "The name exceeds 80 characters.");
    }
    if (UnicodeText::characterCount(theme.summary) > 500) {
        error(Code::summaryTooLong, "The summary exceeds 500 characters.");
    }
    // Taken once so the range check and the order check look at the same sequence.
    const std::vector<double> spacing = theme.spacing.values();
    if (!allWithin(spacing, 128)) {
        error(Code::spacingOutOfRange, "Spacing values must be between 0 and 128 points.");
    } else if (std::adjacent_find(spacing.begin(), spacing.end(), std::greater<>()) != spacing.end()) {
        issues.push_back(
            {Severity::warning, Code::spacingNotAscending, "The spacing scale is not ascending."});
    }
    if (!allWithin(theme.radii.values(), 64)) {
        error(Code::radiusOutOfRange, "Corner radii must be between 0 and 64 points.");
    }
    // The three motion durations are checked as one list, so a single out-of-range value gives one
    // error for all three.
    if (!allWithin({theme.motion.fast, theme.motion.standard, theme.motion.slow}, 2)) {
        error(Code::durationOutOfRange, "Animation durations must be between 0 and 2 seconds.");
    }
    // Light runs before dark, and each message is prefixed with the palette's label so the two can
    // be told apart.
    for (const auto& [palette, label] : {std::pair{&theme.light, "light"}, std::pair{&theme.dark, "dark"}}) {
        auto found = contrastIssues(*palette, label);
        issues.insert(issues.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    }
    return issues;
}

bool VelinThemeValidator::isUsable(const VelinTheme& theme) {
    // Runs the full validation, warnings included, just to look for an error.
    const auto issues = validate(theme);
    return std::none_of(issues.begin(), issues.end(),
                        [](const VelinThemeIssue& issue) { return issue.severity == Severity::error; });
}

// Every issue produced here is a warning, so contrast alone never makes a theme unusable.
std::vector<VelinThemeIssue> VelinThemeValidator::contrastIssues(const VelinPalette& palette,
                                                                 std::string_view appearance) {
    using Token = VelinColorToken;
    std::vector<VelinThemeIssue> issues;
    const std::string label(appearance);
    const auto warn = [&](Code code, std::string message) {
        issues.push_back({Severity::warning, code, label + ": " + std::move(message)});
    };

    // Only the surfaces the palette sets are kept, which lets the loop below dereference them
    // without further checks.
    std::vector<Token> surfaces;
    for (const Token surface : {Token::background, Token::surface}) {
        if (palette[surface]) {
            surfaces.push_back(surface);
        }
    }
    for (const Token role : {Token::textPrimary, Token::textSecondary}) {
        const auto text = palette[role];
        // A text role the palette leaves unset is skipped entirely, raising neither warning.
        if (!text) {
            continue;
        }
        const std::string name(rawValue(role));
        // The translucency warning is raised even when there is no surface to compare against.
        if (!text->isOpaque()) {
            warn(Code::translucentText, name + " is translucent; its contrast depends on what is behind it.");
        }
        for (const Token surface : surfaces) {
            const double ratio = text->contrastRatio(*palette[surface]);
            // For example, a ratio of 3.2 against 4.5 gives "... has a contrast of 3.20:1, below
            // 4.50:1.".
            if (ratio < minimumTextContrast) { // a NaN ratio raises nothing
                warn(Code::lowTextContrast, name + " on " + std::string(rawValue(surface)) +
                                                " has a contrast of " + twoDecimals(ratio) + ":1, below " +
                                                twoDecimals(minimumTextContrast) + ":1.");
            }
        }
    }
    // Accent and status colours are compared with the background only, never with surface; without
    // a background none of them is checked.
    const auto background = palette[Token::background];
    if (!background) {
        return issues;
    }
    for (const Token role : {Token::primary, Token::accent, Token::destructive, Token::success,
                             Token::warning, Token::focusRing}) {
        const auto color = palette[role];
        if (!color) {
            continue;
        }
        const double ratio = color->contrastRatio(*background);
        // A lower bar than for text: a ratio of 3 exactly passes, and 2.99 warns.
        if (ratio < minimumGraphicContrast) {
            warn(Code::lowStatusContrast, std::string(rawValue(role)) + " on background has a contrast of " +
                                              twoDecimals(ratio) + ":1, below " +
                                              twoDecimals(minimumGraphicContrast) + ":1.");
        }
    }
    return issues;
}

} // namespace corvel
