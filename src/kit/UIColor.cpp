#include "kit/UIColor.h"

#include <array>

namespace corvel::ui {
namespace {

struct LightAndDark {
    Color::Resolved light;
    Color::Resolved dark;
};

// Our own values for the named colours, in the order of Color::Named.
constexpr std::array<LightAndDark, 7> kNamed{{
    {{0.000, 0.478, 1.000, 1}, {0.039, 0.518, 1.000, 1}},     // accentColor
    {{0.000, 0.000, 0.000, 1}, {1.000, 1.000, 1.000, 1}},     // primary
    {{0.235, 0.235, 0.263, 0.6}, {0.922, 0.922, 0.961, 0.6}}, // secondary
    {{1.000, 0.231, 0.188, 1}, {1.000, 0.271, 0.227, 1}},     // red
    {{0.204, 0.780, 0.349, 1}, {0.188, 0.820, 0.345, 1}},     // green
    {{1.000, 0.584, 0.000, 1}, {1.000, 0.624, 0.039, 1}},     // orange
    {{1.000, 1.000, 1.000, 1}, {1.000, 1.000, 1.000, 1}},     // white
}};

// And for the system colours, in the order of Color::System.
constexpr std::array<LightAndDark, 3> kSystem{{
    {{0.925, 0.925, 0.925, 1}, {0.196, 0.196, 0.196, 1}},     // windowBackground
    {{1.000, 1.000, 1.000, 1}, {0.118, 0.118, 0.118, 1}},     // controlBackground
    {{0.000, 0.000, 0.000, 0.1}, {1.000, 1.000, 1.000, 0.1}}, // separator
}};

Color::Resolved inScheme(const LightAndDark& pair, ColorScheme scheme) {
    return scheme == ColorScheme::dark ? pair.dark : pair.light;
}

} // namespace

Color::Resolved Color::resolve(const EnvironmentValues& environment) const {
    if (const auto* fixed = std::get_if<Resolved>(&value)) {
        return *fixed;
    }
    if (const auto* name = std::get_if<Named>(&value)) {
        return inScheme(kNamed[static_cast<std::size_t>(*name)], environment.colorScheme);
    }
    return inScheme(kSystem[static_cast<std::size_t>(std::get<System>(value))], environment.colorScheme);
}

} // namespace corvel::ui
