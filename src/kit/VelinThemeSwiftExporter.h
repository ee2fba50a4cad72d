#pragma once
// A theme as Swift source: one file declaring the theme as a constant of
// `VelinTheme`, for an application that wants the theme without a theme
// file. Text only: nothing is read, written or checked.

#include <optional>
#include <string>
#include <string_view>

#include "kit/VelinTheme.h"

namespace corvel {

struct VelinThemeSwiftExporter {
    /// The whole file, ending in one line feed; "import <module>" follows
    /// "import SwiftUI" only when a module is given.
    static std::string source(const VelinTheme& theme, const std::optional<std::string>& moduleImport);

    /// The constant's name: the identifier's words in lower camel case
    /// ("my-ocean" is myOcean), "theme" before a leading digit, "Theme" after
    /// a name the built-in themes already take, backquotes around a reserved
    /// word, and "customTheme" when there is no word at all.
    static std::string propertyName(const VelinThemeID& id);

    /// A quoted string literal of the text, with escapes for quotes,
    /// backslashes, control characters and the two Unicode line separators.
    static std::string literal(std::string_view text);
};

} // namespace corvel
