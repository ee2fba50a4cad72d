#pragma once
// The resolved theme a view draws with: the environment's theme under its
// colour scheme and contrast, on the platform this library is built for.

#include "kit/ResolvedVelinTheme.h"
#include "kit/UIEnvironment.h"

namespace corvel {

struct VelinThemed {
    /// Computed afresh from the environment at each read.
    static ResolvedVelinTheme read(const ui::EnvironmentValues& environment);
};

} // namespace corvel
