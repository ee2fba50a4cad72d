#pragma once
// The identifier of a theme: any text; `isValid` tells whether it may name a
// theme file.

#include <functional>
#include <string>
#include <string_view>

namespace corvel {

struct VelinThemeID {
    std::string rawValue;

    VelinThemeID() = default;
    /// From any text, unchecked (also the literal form: `VelinThemeID id = "ocean";`).
    VelinThemeID(std::string text) : rawValue(std::move(text)) {}
    VelinThemeID(const char* text) : rawValue(text) {}
    VelinThemeID(std::string_view text) : rawValue(text) {}

    const std::string& description() const { return rawValue; }

    /// 1 to 64 bytes of a-z, 0-9 and '-', neither first nor last a hyphen
    /// (hyphens may follow each other).
    bool isValid() const;

    friend bool operator==(const VelinThemeID&, const VelinThemeID&) = default;
    friend auto operator<=>(const VelinThemeID&, const VelinThemeID&) = default;
};

} // namespace corvel

template <> struct std::hash<corvel::VelinThemeID> {
    std::size_t operator()(const corvel::VelinThemeID& id) const {
        return std::hash<std::string>{}(id.rawValue);
    }
};
