#pragma once
// The colour of a role that a theme leaves out: the host's own colour for it.

#include "kit/UIColor.h"
#include "kit/VelinColorToken.h"

namespace corvel {

struct VelinSystemColors {
    /// The accent colour for primary, accent and focusRing; the secondary
    /// colour for secondary and textSecondary; the primary colour for
    /// textPrimary; red, green and orange for destructive, success and
    /// warning; the window background, control background and separator
    /// colours of the desktop for background, surface and separator.
    static ui::Color color(VelinColorToken token);
};

} // namespace corvel
