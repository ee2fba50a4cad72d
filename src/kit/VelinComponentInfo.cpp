/*
 * Gives a catalogue component its derived facts and its JSON form. toJSON writes the stored
 * fields, and decode reads the same member names back through KitDecoder. Platforms and minimum OS
 * versions are not stored per entry; every component returns the same values.
 */
#include "kit/VelinComponentInfo.h"

#include "kit/KitDecoder.h"

namespace corvel {

std::vector<VelinPlatform> VelinComponentInfo::platforms() const {
    // Every platform case in allCases order, so no component limits the platforms it lists.
    const auto all = allCases<VelinPlatform>();
    return {all.begin(), all.end()};
}

std::map<std::string, std::string> VelinComponentInfo::minimumOS() const {
    // The same three entries for every component, keyed by platform name with the version as text.
    return {{"iOS", "26.0"}, {"iPadOS", "26.0"}, {"macOS", "26.0"}};
}

// platforms and minimumOS are left out, so the eight members written here are exactly the ones
// decode reads back.
JSONValue VelinComponentInfo::toJSON() const {
    return JSONValue::object({
        {"id", id},
        {"name", name},
        {"category", rawValue(category)},
        {"kind", rawValue(kind)},
        {"module", module},
        {"summary", summary},
        {"frameworks", JSONValue::strings(frameworks)},
        {"number", number},
    });
}

VelinComponentInfo VelinComponentInfo::decode(const KitDecoder& json) {
    // Turns a JSON array into a list of strings, reading each element with string() like the other
    // text fields.
    const auto strings = [](const KitDecoder& list) {
        std::vector<std::string> texts;
        for (const KitDecoder& element : list.elements())
            texts.push_back(element.string());
        return texts;
    };
    // Members are read in the order of the fields, so the first failure is the first field's.
    return {json.required("id").string(),
            json.required("name").string(),
            json.required("category").enumeration<VelinComponentCategory>(),
            json.required("kind").enumeration<VelinComponentKind>(),
            json.required("module").string(),
            json.required("summary").string(),
            strings(json.required("frameworks")),
            json.required("number").integer()};
}

} // namespace corvel
