#pragma once
// The checks of a build's item list that come before anything is read or
// written.

#include <vector>

#include "registry/RegistryItemSource.h"

namespace corvel::RegistryBuildChecks {

/// In this order: identifiers distinct (malformed "The item list"); no file
/// path, ignoring letter case, listed by two items (pathCollision
/// "<earlier id>: <path>", "<this id>: <path>" in this item's spelling); every
/// dependency an item of the list (unknownItem) and no cycle (dependencyCycle).
void checkItems(const std::vector<RegistryItemSource>& items);

} // namespace corvel::RegistryBuildChecks
