/*
 * Converts file records to and from JSON, one at a time or as lists. The list reader decodes
 * through the Element wrapper, whose decode hook the decoder calls for each array element, and
 * then moves the records out.
 */
#include "registry/ManifestFileJSON.h"

#include "registry/RecordJSON.h"

namespace corvel::ManifestFileJSON {
namespace {

/// The decoder's hook for one element of a list of file records.
struct Element {
    ManifestFile file;
    static Element decode(const JSONDecoder& json) { return {ManifestFileJSON::decode(json)}; }
};

} // namespace

ManifestFile decode(const JSONDecoder& json) {
    // Braced initialisation evaluates its elements left to right, which keeps the member reads,
    // and so the first error reported, in the order the header states.
    return {json.requiredString("path"), json.requiredString("sha256"), json.requiredInt("bytes")};
}

JSONValue toJSON(const ManifestFile& file) {
    return JSONValue::object({{"path", file.path}, {"sha256", file.sha256}, {"bytes", file.bytes}});
}

std::vector<ManifestFile> requiredList(const JSONDecoder& json, std::string_view key) {
    std::vector<Element> elements = json.required<std::vector<Element>>(key);
    std::vector<ManifestFile> files;
    files.reserve(elements.size());
    for (auto& element : elements)
        files.push_back(std::move(element.file));
    return files;
}

JSONValue listToJSON(const std::vector<ManifestFile>& files) {
    return RecordJSON::array(files, toJSON);
}

} // namespace corvel::ManifestFileJSON
