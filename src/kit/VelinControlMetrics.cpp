/*
 * Looks up control sizes in one of two constant tables: macOS reads the desktop column, iOS and
 * iPadOS read the touch column, and each control size picks an array entry by its enum position.
 */
#include "kit/VelinControlMetrics.h"

#include <array>

namespace corvel {
namespace {

struct Column {
    double minimumHitTarget;
    // By control size: small, regular, large.
    std::array<double, 3> height, horizontalPadding, iconSize;
};

constexpr Column kTouch{44, {34, 44, 54}, {12, 16, 22}, {15, 18, 22}};
constexpr Column kDesktop{24, {24, 30, 38}, {8, 12, 16}, {12, 14, 17}};

const Column& columnOf(VelinPlatform platform) {
    return platform == VelinPlatform::macOS ? kDesktop : kTouch;
}

// The enum order small, regular, large is the array index, so regular on iOS gives height 44 and
// padding 16; reordering the enum reorders every lookup.
std::size_t rowOf(VelinControlSize size) {
    return static_cast<std::size_t>(size);
}

} // namespace

double VelinControlMetrics::minimumHitTarget() const {
    return columnOf(platform_).minimumHitTarget;
}

double VelinControlMetrics::height(VelinControlSize size) const {
    return columnOf(platform_).height[rowOf(size)];
}

double VelinControlMetrics::horizontalPadding(VelinControlSize size) const {
    return columnOf(platform_).horizontalPadding[rowOf(size)];
}

double VelinControlMetrics::iconSize(VelinControlSize size) const {
    return columnOf(platform_).iconSize[rowOf(size)];
}

} // namespace corvel
