/*
 * Rejects an item list by three checks in a fixed order: duplicate identifiers, one path claimed
 * by two items, and dependencies that are unknown or cyclic. Identifiers and paths are compared
 * after NFC normalisation, so canonically equivalent spellings collide.
 */
#include "registry/RegistryBuildChecks.h"

#include <map>
#include <set>
#include <string>

#include "base/UnicodeText.h"
#include "registry/DependencyGraph.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"

namespace corvel::RegistryBuildChecks {
namespace {

void checkDistinctIdentifiers(const std::vector<RegistryItemSource>& items) {
    // Texts that are canonically equivalent are the same identifier.
    std::set<std::string> seen;
    for (const auto& item : items)
        if (!seen.insert(UnicodeText::nfc(item.id)).second)
            throw RegistryError::malformed("The item list", "an identifier is used twice.");
}

void checkPathsAcrossItems(const std::vector<RegistryItemSource>& items) {
    std::map<std::string, const std::string*> owners; // lower-cased path -> item id
    for (const auto& item : items) {
        for (const auto& file : item.files) {
            const auto [at, added] =
                owners.emplace(UnicodeText::nfc(RegistryPath::collisionKey(file.path)), &item.id);
            // The same path twice in one item is left to manifest validation.
            if (!added && !UnicodeText::canonicallyEqual(*at->second, item.id))
                throw RegistryError::pathCollision(*at->second + ": " + file.path,
                                                   item.id + ": " + file.path);
        }
    }
}

void checkDependencies(const std::vector<RegistryItemSource>& items) {
    std::map<std::string, const RegistryItemSource*> byId; // the first item of each identifier
    std::vector<std::string> roots;
    roots.reserve(items.size());
    for (const auto& item : items) {
        byId.emplace(UnicodeText::nfc(item.id), &item);
        roots.push_back(item.id);
    }
    // Every item is a root, so the whole list is walked; the returned order is discarded, and only
    // the errors thrown matter.
    DependencyGraph::installationOrder(roots, [&](const std::string& id) {
        const auto found = byId.find(UnicodeText::nfc(id));
        if (found == byId.end())
            throw RegistryError::unknownItem(id);
        return found->second->dependencies;
    });
}

} // namespace

void checkItems(const std::vector<RegistryItemSource>& items) {
    checkDistinctIdentifiers(items);
    checkPathsAcrossItems(items);
    checkDependencies(items);
}

} // namespace corvel::RegistryBuildChecks
