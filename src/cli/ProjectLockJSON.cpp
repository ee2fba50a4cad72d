// The JSON form of the lock file. Every member is required; fields are read in
// declaration order, so the first failing field in that order is reported.

#include "cli/ProjectLock.h"
#include "registry/ManifestFileJSON.h"
#include "registry/RecordJSON.h"

namespace corvel {

// Braced initialisers are evaluated left to right, so the members are read in declaration order
// and the first missing or mistyped one is the one reported.
LockedItem LockedItem::decode(const JSONDecoder& json) {
    return {json.requiredString("id"),
            json.requiredString("version"),
            json.requiredString("kind"),
            json.requiredBool("requested"),
            json.required<std::vector<std::string>>("dependencies"),
            json.requiredString("digest"),
            ManifestFileJSON::requiredList(json, "files")};
}

// Every member that `decode` requires is written, so the output decodes back to an equal item.
JSONValue LockedItem::toJSON() const {
    return JSONValue::object({{"id", id},
                              {"version", version},
                              {"kind", kind},
                              {"requested", requested},
                              {"dependencies", JSONValue::strings(dependencies)},
                              {"digest", digest},
                              {"files", ManifestFileJSON::listToJSON(files)}});
}

LockedTheme LockedTheme::decode(const JSONDecoder& json) {
    // The theme record has four members, all required and all read in declaration order.
    return {json.requiredString("id"), json.requiredString("version"), json.requiredString("path"),
            json.requiredString("sha256")};
}

JSONValue LockedTheme::toJSON() const {
    return JSONValue::object({{"id", id}, {"version", version}, {"path", path}, {"sha256", sha256}});
}

ProjectLock ProjectLock::decode(const JSONDecoder& json) {
    ProjectLock lock;
    // Any integer is accepted here; `validate` is what refuses a version other than
    // `RegistrySchema::version`.
    lock.schemaVersion = json.requiredInt("schemaVersion");
    lock.registry = json.requiredString("registry");
    // Each element is decoded with `LockedItem::decode`, so an error inside one item stops the
    // whole lock.
    lock.items = json.required<std::vector<LockedItem>>("items");
    lock.themes = json.required<std::vector<LockedTheme>>("themes");
    return lock;
}

JSONValue ProjectLock::toJSON() const {
    return JSONValue::object({{"schemaVersion", schemaVersion},
                              {"registry", registry},
                              {"items", RecordJSON::array(items)},
                              {"themes", RecordJSON::array(themes)}});
}

} // namespace corvel
