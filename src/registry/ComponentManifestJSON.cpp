// The JSON form of component manifests. Fields are read in declaration order,
// so the first failing field in that order is the one reported; the stored
// content digest is read as it is, never recomputed.

#include "registry/ComponentManifest.h"
#include "registry/ManifestFileJSON.h"
#include "registry/RecordJSON.h"

namespace corvel {

ManifestDependency ManifestDependency::decode(const JSONDecoder& json) {
    // A braced list evaluates left to right, so a missing "id" is reported before a missing
    // "version".
    return {json.requiredString("id"), json.requiredString("version")};
}

JSONValue ManifestDependency::toJSON() const {
    return JSONValue::object({{"id", id}, {"version", version}});
}

ManifestExample ManifestExample::decode(const JSONDecoder& json) {
    // Both members are required strings; an empty string still passes.
    return {json.requiredString("title"), json.requiredString("code")};
}

JSONValue ManifestExample::toJSON() const {
    return JSONValue::object({{"title", title}, {"code", code}});
}

ManifestChange ManifestChange::decode(const JSONDecoder& json) {
    // "changes" must be present as a list of strings; an empty list is accepted.
    return {json.requiredString("version"), json.requiredString("date"),
            json.required<std::vector<std::string>>("changes")};
}

JSONValue ManifestChange::toJSON() const {
    return JSONValue::object(
        {{"version", version}, {"date", date}, {"changes", JSONValue::strings(changes)}});
}

ComponentManifest ComponentManifest::decode(const JSONDecoder& json) {
    using Strings = std::vector<std::string>;
    // Built through the default constructor, so nothing here ties id, version, files and sha256
    // together; a decoded manifest is only as consistent as its JSON.
    ComponentManifest m;
    m.schemaVersion = json.requiredInt("schemaVersion");
    m.id = json.requiredString("id");
    m.name = json.requiredString("name");
    m.version = json.requiredString("version");
    m.description = json.requiredString("description");
    m.kind = json.requiredString("kind");
    // The one member allowed to be absent; an absent key leaves category empty rather than
    // failing.
    m.category = json.optionalString("category");
    m.platforms = json.required<Strings>("platforms");
    m.minimumOS = json.required<std::map<std::string, std::string>>("minimumOS");
    m.dependencies = json.required<std::vector<ManifestDependency>>("dependencies");
    m.frameworks = json.required<Strings>("frameworks");
    // Files go through ManifestFileJSON's list reader rather than the generic required<> used for
    // the other lists.
    m.files = ManifestFileJSON::requiredList(json, "files");
    // Taken as stored; it is not compared with the digest of the files decoded just above.
    m.sha256 = json.requiredString("sha256");
    m.license = json.requiredString("license");
    m.symbols = json.required<Strings>("symbols");
    m.examples = json.required<std::vector<ManifestExample>>("examples");
    m.accessibility = json.required<Strings>("accessibility");
    m.changelog = json.required<std::vector<ManifestChange>>("changelog");
    return m;
}

JSONValue ComponentManifest::toJSON() const {
    // minimumOS is copied entry by entry into a JSON object of strings.
    JSONValue::Object minimum;
    for (const auto& [platform, version] : minimumOS)
        minimum.emplace(platform, version);
    // Every member except category is always written, so decode finds each of its required keys.
    JSONValue::Object members{{"schemaVersion", schemaVersion},
                              {"id", id},
                              {"name", name},
                              {"version", version},
                              {"description", description},
                              {"kind", kind},
                              {"platforms", JSONValue::strings(platforms)},
                              {"minimumOS", JSONValue(std::move(minimum))},
                              {"dependencies", RecordJSON::array(dependencies)},
                              {"frameworks", JSONValue::strings(frameworks)},
                              {"files", ManifestFileJSON::listToJSON(files)},
                              {"sha256", sha256},
                              {"license", license},
                              {"symbols", JSONValue::strings(symbols)},
                              {"examples", RecordJSON::array(examples)},
                              {"accessibility", JSONValue::strings(accessibility)},
                              {"changelog", RecordJSON::array(changelog)}};
    // Written only when set, so a manifest without a category omits the key rather than writing
    // null.
    if (category)
        members.emplace("category", *category);
    return JSONValue(std::move(members));
}

} // namespace corvel
