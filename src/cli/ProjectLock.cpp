/*
 * Checks and edits the lock record. `validate` walks the items and then the themes, throwing at
 * the first broken rule. Lookups by id go through `firstWithId`, and path ownership compares
 * `ownerKey` forms, so case differences do not matter. `set` removes every entry whose id is
 * canonically equal to the new one, then inserts the new entry in id order.
 */
#include "cli/ProjectLock.h"

#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "registry/FirstWithId.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryPath.h"
#include "registry/RegistrySchema.h"
#include "registry/SemanticVersion.h"
#include "registry/TextOrder.h"

namespace corvel {
namespace {

// A `std::string` copy of the file name, so that error messages can concatenate it with `+`.
const std::string lockName(ProjectLock::fileName);

template <typename Entry> void replaceAndSort(std::vector<Entry>& entries, Entry entry) {
    // Every matching entry is removed, not just the first, so duplicates collapse to the single
    // new entry.
    std::erase_if(entries, [&](const Entry& e) { return UnicodeText::canonicallyEqual(e.id, entry.id); });
    TextOrder::appendSorted(entries, std::move(entry),
                            [](const Entry& e) -> const std::string& { return e.id; });
}

} // namespace

ProjectLock::ProjectLock(std::string registry_, std::vector<LockedItem> items_,
                         std::vector<LockedTheme> themes_)
    : schemaVersion(RegistrySchema::version), registry(std::move(registry_)), items(std::move(items_)),
      themes(std::move(themes_)) {}

void ProjectLock::validate() const {
    if (schemaVersion != RegistrySchema::version)
        throw CLIError(RegistryError::unsupportedSchema(lockName, schemaVersion));
    for (const auto& entry : items) {
        RegistryPath::validateIdentifier(entry.id);
        // The `SemanticVersion` is built only so that its constructor throws on a malformed
        // version; the object itself is discarded.
        static_cast<void>(SemanticVersion(entry.version));
        for (const auto& file : entry.files) {
            RegistryPath::validate(file.path);
            if (!RegistryHash::isSHA256(file.sha256))
                throw CLIError("invalid_lock", lockName + " holds an invalid checksum for " + entry.id + ".",
                               std::nullopt, std::nullopt, ExitCode::invalidData);
        }
    }
    for (const auto& entry : themes) {
        RegistryPath::validateIdentifier(entry.id);
        RegistryPath::validate(entry.path);
    }
}

const LockedItem* ProjectLock::item(std::string_view id) const {
    return firstWithId(items, id);
}

const LockedTheme* ProjectLock::theme(std::string_view id) const {
    return firstWithId(themes, id);
}

std::string ProjectLock::ownerKey(std::string_view path) {
    // Lower-cases first and then composes: "Foo/Bar.swift" and "foo/bar.swift" give the same key.
    return UnicodeText::nfc(UnicodeText::lowercased(path));
}

const LockedItem* ProjectLock::owner(std::string_view path) const {
    const std::string wanted = ownerKey(path);
    // A linear scan that recomputes the key for every file on each call; `owners` builds all the
    // keys once for callers with many paths.
    for (const auto& entry : items) {
        for (const auto& file : entry.files) {
            if (ownerKey(file.path) == wanted)
                return &entry;
        }
    }
    return nullptr;
}

std::unordered_map<std::string, const LockedItem*> ProjectLock::owners() const {
    std::unordered_map<std::string, const LockedItem*> result;
    for (const auto& entry : items) {
        for (const auto& file : entry.files)
            result.emplace(ownerKey(file.path), &entry); // the first stays
    }
    return result;
}

void ProjectLock::set(LockedItem item) {
    replaceAndSort(items, std::move(item));
}

void ProjectLock::set(LockedTheme theme) {
    replaceAndSort(themes, std::move(theme));
}

} // namespace corvel
