#include "registry/RegistryIndex.h"

#include "registry/UnicodeText.h"

namespace corvel {
namespace {

const RegistryIndexEntry* firstWithId(const std::vector<RegistryIndexEntry>& entries, std::string_view id) {
    for (const auto& entry : entries) {
        if (UnicodeText::canonicallyEqual(entry.id, id)) return &entry;
    }
    return nullptr;
}

} // namespace

const RegistryIndexVersion* RegistryIndexEntry::version(std::string_view text) const {
    for (const auto& row : versions) {
        if (UnicodeText::canonicallyEqual(row.version, text)) return &row;
    }
    return nullptr;
}

const RegistryIndexEntry* RegistryIndex::item(std::string_view id) const { return firstWithId(items, id); }

const RegistryIndexEntry* RegistryIndex::theme(std::string_view id) const { return firstWithId(themes, id); }

} // namespace corvel
