/*
 * Resolves the environment's theme under its colour scheme, contrast setting and the build
 * platform, afresh on each read.
 */
#include "kit/VelinThemed.h"

#include "kit/VelinThemeResolver.h"

namespace corvel {

ResolvedVelinTheme VelinThemed::read(const ui::EnvironmentValues& environment) {
    return VelinThemeResolver::resolve(environment.velinTheme, environment.colorScheme,
                                       environment.colorSchemeContrast, currentPlatform());
}

} // namespace corvel
