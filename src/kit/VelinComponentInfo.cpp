#include "kit/VelinComponentInfo.h"

#include "base/HashCombine.h"

namespace corvel {

std::map<std::string, std::string> VelinComponentInfo::minimumOS() const {
    return {{"iOS", "26.0"}, {"iPadOS", "26.0"}, {"macOS", "26.0"}};
}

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

} // namespace corvel

std::size_t
std::hash<corvel::VelinComponentInfo>::operator()(const corvel::VelinComponentInfo& info) const noexcept {
    std::size_t seed = 0;
    corvel::hashCombine(seed, info.id);
    corvel::hashCombine(seed, info.name);
    corvel::hashCombine(seed, info.category);
    corvel::hashCombine(seed, info.kind);
    corvel::hashCombine(seed, info.module);
    corvel::hashCombine(seed, info.summary);
    corvel::hashCombine(seed, info.frameworks);
    corvel::hashCombine(seed, info.number);
    return seed;
}
