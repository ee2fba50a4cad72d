#pragma once
// One finding of the theme validator: an error (the codec refuses the theme)
// or a warning, with its code and an English sentence.

#include <string>

#include "base/RawValues.h"
#include "kit/KitHash.h"

namespace corvel {

struct VelinThemeIssue {
    enum class Severity { error, warning };
    /// In declaration order, which is not the order the rules run in.
    enum class Code {
        invalidIdentifier,
        emptyName,
        nameTooLong,
        summaryTooLong,
        unsupportedSchema,
        spacingOutOfRange,
        spacingNotAscending,
        radiusOutOfRange,
        durationOutOfRange,
        lowTextContrast,
        lowStatusContrast,
        translucentText,
    };

    Severity severity;
    Code code;
    std::string message;

    /// "<severity>: <message>"
    std::string description() const;

    friend bool operator==(const VelinThemeIssue&, const VelinThemeIssue&) = default;
    std::size_t hashValue() const { return hashOfFields(severity, code, message); }
};

template <> struct RawValues<VelinThemeIssue::Severity> {
    static constexpr std::string_view typeName = "Severity";
    static constexpr std::array<std::string_view, 2> texts{"error", "warning"};
};

template <> struct RawValues<VelinThemeIssue::Code> {
    static constexpr std::string_view typeName = "Code";
    static constexpr std::array<std::string_view, 12> texts{
        "invalidIdentifier",  "emptyName",         "nameTooLong",         "summaryTooLong",
        "unsupportedSchema",  "spacingOutOfRange", "spacingNotAscending", "radiusOutOfRange",
        "durationOutOfRange", "lowTextContrast",   "lowStatusContrast",   "translucentText"};
};

} // namespace corvel
