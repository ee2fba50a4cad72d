/*
 * Looks up index rows by canonically equal text: a version within an entry, or an item or theme by
 * identifier. Each lookup returns the first match or null.
 */
#include "registry/RegistryIndex.h"

#include "base/UnicodeText.h"
#include "registry/FirstWithId.h"

namespace corvel {

const RegistryIndexVersion* RegistryIndexEntry::version(std::string_view text) const {
    for (const auto& row : versions) {
        if (UnicodeText::canonicallyEqual(row.version, text))
            return &row;
    }
    return nullptr;
}

const RegistryIndexEntry* RegistryIndex::item(std::string_view id) const {
    return firstWithId(items, id);
}

const RegistryIndexEntry* RegistryIndex::theme(std::string_view id) const {
    return firstWithId(themes, id);
}

} // namespace corvel
