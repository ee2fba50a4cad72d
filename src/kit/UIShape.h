#pragma once
// A rectangle with rounded corners.

namespace corvel::ui {

enum class RoundedCornerStyle { circular, continuous };

struct RoundedRectangle {
    double cornerRadius = 0;
    RoundedCornerStyle style = RoundedCornerStyle::continuous;

    friend constexpr bool operator==(const RoundedRectangle&, const RoundedRectangle&) = default;
};

} // namespace corvel::ui
