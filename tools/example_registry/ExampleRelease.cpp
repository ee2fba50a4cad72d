/*
 * Reads the example registry's JSON descriptions and turns them into the item and theme sources
 * that are published. readPublisher and readRelease pass through readDocument, which checks the
 * relative path, reads the file under the document size limit and decodes it. Each decode method
 * builds its struct from the fields in brace order, so the first missing field is the one
 * reported. itemSource and themeSource then add the file bytes, each read under the smaller file
 * size limit.
 */
#include "ExampleRelease.h"

#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"
#include "registry/StoredFile.h"

namespace corvel::example {
namespace {

/// The bytes of a file of the examples folder, which must be a safe relative path there.
std::string readExample(const std::filesystem::path& examples, const std::string& path, int64_t limit) {
    // The path is checked before it is joined to the examples folder, so a rejected path is never
    // opened.
    RegistryPath::validate(path);
    return StoredFile::readDocument(examples / path, path, limit);
}

template <class Document>
Document readDocument(const std::filesystem::path& examples, const std::string& path) {
    // The same limit bounds both the read and the decode.
    constexpr int64_t limit = RegistryJSON::maximumDocumentBytes;
    return RegistryJSON::decode<Document>(readExample(examples, path, limit), path, limit);
}

using Texts = std::vector<std::string>;

} // namespace

Publisher Publisher::decode(const JSONDecoder& json) {
    return {json.requiredString("name"),
            json.requiredString("homepage"),
            json.requiredString("license"),
            json.required<Texts>("platforms"),
            json.required<std::map<std::string, std::string>>("minimumOS"),
            json.required<Texts>("releases")};
}

Item Item::decode(const JSONDecoder& json) {
    // Braces: the members are read in this order, the first missing one reported.
    RegistryItemSource record{json.requiredString("id"),
                              json.requiredString("name"),
                              json.requiredString("kind"),
                              json.optionalString("category"),
                              json.requiredString("description"),
                              json.required<Texts>("dependencies"),
                              json.required<Texts>("frameworks"),
                              {},
                              json.required<Texts>("symbols"),
                              json.required<std::vector<ManifestExample>>("examples"),
                              json.required<Texts>("accessibility"),
                              json.required<Texts>("changes")};
    // These run after the record is built, so a missing "source" is only reported once every
    // record field is present.
    return {std::move(record), json.requiredString("source"), json.required<Texts>("files")};
}

Theme Theme::decode(const JSONDecoder& json) {
    return {json.requiredString("id"), json.requiredString("name"), json.requiredString("summary"),
            json.requiredString("file")};
}

Release Release::decode(const JSONDecoder& json) {
    return {json.requiredString("version"), json.requiredString("date"),
            json.required<std::vector<Item>>("items"), json.required<std::vector<Theme>>("themes")};
}

Publisher readPublisher(const std::filesystem::path& examples) {
    return readDocument<Publisher>(examples, "publisher.json");
}

Release readRelease(const std::filesystem::path& examples, const std::string& path) {
    return readDocument<Release>(examples, path);
}

RegistryItemSource itemSource(const std::filesystem::path& examples, const Item& item) {
    // The copy leaves the item untouched; files are appended in the order of item.files.
    RegistryItemSource record = item.record;
    for (const auto& path : item.files)
        record.files.push_back(
            {path, readExample(examples, item.source + "/" + path, RegistryJSON::maximumFileBytes)});
    return record;
}

RegistryThemeSource themeSource(const std::filesystem::path& examples, const Theme& theme) {
    // The theme file is validated relative to the examples folder itself, not to a source folder.
    return RegistryThemeSource(theme.id, theme.name, theme.summary,
                               readExample(examples, theme.file, RegistryJSON::maximumFileBytes));
}

} // namespace corvel::example
