// The JSON form of the registry index. Fields are read in declaration order, so
// the first failing field in that order is the one reported.

#include "registry/RecordJSON.h"
#include "registry/RegistryIndex.h"

namespace corvel {

// The three strings are stored as read; checks of the version text, the path and the SHA-256 come
// later, in RegistryValidator's index checks.
RegistryIndexVersion RegistryIndexVersion::decode(const JSONDecoder& json) {
    return {json.requiredString("version"), json.requiredString("path"), json.requiredString("sha256")};
}

JSONValue RegistryIndexVersion::toJSON() const {
    return JSONValue::object({{"version", version}, {"path", path}, {"sha256", sha256}});
}

RegistryIndexEntry RegistryIndexEntry::decode(const JSONDecoder& json) {
    // A braced list evaluates its elements left to right, and that is what fixes the reading
    // order; the values are positional, so they must stay in the order the type takes them.
    return {json.requiredString("id"),
            json.requiredString("name"),
            json.requiredString("kind"),
            json.optionalString("category"),
            json.requiredString("summary"),
            json.requiredString("latest"),
            json.required<std::vector<RegistryIndexVersion>>("versions")};
}

JSONValue RegistryIndexEntry::toJSON() const {
    JSONValue::Object members{{"id", id},         {"name", name},
                              {"kind", kind},     {"summary", summary},
                              {"latest", latest}, {"versions", RecordJSON::array(versions)}};
    // An absent category writes no key at all, so the written form reads back through
    // optionalString in decode.
    if (category)
        members.emplace("category", *category);
    return JSONValue(std::move(members));
}

RegistryIndex RegistryIndex::decode(const JSONDecoder& json) {
    // schemaVersion may be any integer here; RegistryValidator::validate refuses every value other
    // than RegistrySchema::version. Items and themes use the same entry record.
    return {json.requiredInt("schemaVersion"),
            json.requiredString("name"),
            json.requiredString("homepage"),
            json.requiredString("license"),
            json.required<std::vector<RegistryIndexEntry>>("items"),
            json.required<std::vector<RegistryIndexEntry>>("themes")};
}

// Each nested list is written through RecordJSON::array, as the entry's versions are.
JSONValue RegistryIndex::toJSON() const {
    return JSONValue::object({{"schemaVersion", schemaVersion},
                              {"name", name},
                              {"homepage", homepage},
                              {"license", license},
                              {"items", RecordJSON::array(items)},
                              {"themes", RecordJSON::array(themes)}});
}

} // namespace corvel
