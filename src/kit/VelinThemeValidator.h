#pragma once
// The content checks of a theme: schema version, identifier, name, summary,
// token ranges and the colour contrast of both palettes. Issues come in the
// order the rules run; the codec refuses a theme with any error.

#include <string_view>
#include <vector>

#include "kit/VelinPalette.h"
#include "kit/VelinTheme.h"
#include "kit/VelinThemeIssue.h"

namespace corvel {

struct VelinThemeValidator {
    /// Least contrast of text against the surfaces behind it.
    static constexpr double minimumTextContrast = 4.5;
    /// Least contrast of status and accent colours against the background.
    static constexpr double minimumGraphicContrast = 3;

    static std::vector<VelinThemeIssue> validate(const VelinTheme& theme);
    /// No issue of severity error; warnings do not count.
    static bool isUsable(const VelinTheme& theme);
    /// The contrast issues of one palette, each message opening with `appearance`.
    static std::vector<VelinThemeIssue> contrastIssues(const VelinPalette& palette,
                                                       std::string_view appearance);
};

} // namespace corvel
