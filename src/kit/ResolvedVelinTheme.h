#pragma once
// A theme as a view draws with it: the palette of one appearance, the
// contrast setting, the platform and the spacing scaled by the theme's
// density. It answers the colour of a role (the host's colour where the theme
// has none), a legible colour on top of a role, fonts, animations and shapes.

#include <optional>

#include "kit/UIAnimation.h"
#include "kit/UIColor.h"
#include "kit/UIFont.h"
#include "kit/UIShape.h"
#include "kit/VelinControlMetrics.h"
#include "kit/VelinTheme.h"

namespace corvel {

struct ResolvedVelinTheme {
    VelinTheme theme;
    /// The dark palette applies.
    bool isDark = false;
    bool increasedContrast = false;
    VelinPlatform platform = VelinPlatform::macOS;
    /// The theme's spacing scaled by its density.
    VelinSpacing spacing;

    const VelinRadii& radii() const { return theme.radii; }
    const VelinTypography& typography() const { return theme.typography; }
    const VelinMotion& motion() const { return theme.motion; }
    const VelinMaterialTokens& velin() const { return theme.velin; }
    bool hapticsEnabled() const { return theme.hapticsEnabled; }
    VelinControlMetrics metrics() const { return VelinControlMetrics(platform); }
    /// The colour of the material's tint role, when it has one.
    std::optional<ui::Color> velinTint() const;

    /// The applicable palette's colour of the role; with increased contrast,
    /// textSecondary and separator take textPrimary's colour when there is one.
    std::optional<VelinRGBA> rgba(VelinColorToken token) const;
    /// `rgba` of the role, else the system colour of the role.
    ui::Color color(VelinColorToken token) const;
    /// White, or the near-black #0B0B0F where that contrasts strictly better
    /// with `rgba` of the role; white when the role has no colour.
    ui::Color onColor(VelinColorToken token) const;
    /// The system font of the role's text style in the theme's design, with
    /// the heading weight or, for body, callout and caption, the body weight.
    ui::Font font(VelinTextRole role) const;
    /// A spring of the speed's duration damped by the motion style; with
    /// reduced motion an ease-in-ease-out of at most 0.2 seconds.
    ui::Animation animation(VelinMotionSpeed speed, bool reduceMotion) const;
    /// A continuous rounded rectangle with the selected radius, for example
    /// `shape(&VelinRadii::medium)`.
    ui::RoundedRectangle shape(double VelinRadii::*radius) const;

    friend bool operator==(const ResolvedVelinTheme&, const ResolvedVelinTheme&) = default;
};

} // namespace corvel
