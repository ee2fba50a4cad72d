#pragma once
// The appearance a view is drawn in: light or dark, standard or increased contrast.

namespace corvel::ui {

enum class ColorScheme { light, dark };
enum class ColorSchemeContrast { standard, increased };

} // namespace corvel::ui
