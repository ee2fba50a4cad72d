#pragma once
// One entry of the component catalogue.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/JSONValue.h"
#include "kit/KitHash.h"
#include "kit/VelinComponentCategory.h"
#include "kit/VelinComponentKind.h"
#include "kit/VelinPlatform.h"

namespace corvel {

class KitDecoder;

struct VelinComponentInfo {
    /// The component identifier in kebab case, derived from `name`
    /// (VelinComponentCatalog::identifier); also the entry's identity.
    std::string id;
    /// The component's type name, upper camel case.
    std::string name;
    VelinComponentCategory category = VelinComponentCategory::navigation;
    VelinComponentKind kind = VelinComponentKind::nativeWrapper;
    /// The library module that holds the component.
    std::string module;
    /// One English sentence.
    std::string summary;
    /// System frameworks the component needs beyond the kit's own; usually none.
    std::vector<std::string> frameworks;
    /// The entry's position in the catalogue, from 1.
    int64_t number = 0;

    /// The platforms every entry runs on: iOS, iPadOS and macOS.
    std::vector<VelinPlatform> platforms() const;
    /// The minimum system version of each platform, by platform name: "26.0"
    /// for "iOS", "iPadOS" and "macOS", the same for every entry.
    std::map<std::string, std::string> minimumOS() const;

    /// {"id", "name", "category", "kind", "module", "summary", "frameworks",
    /// "number"}; the members every entry shares are not written.
    JSONValue toJSON() const;
    /// Every member is required; an absent or null member, a value of another
    /// type or an unknown category or kind fails with its DecodingError.
    static VelinComponentInfo decode(const KitDecoder& json);

    friend bool operator==(const VelinComponentInfo&, const VelinComponentInfo&) = default;
    std::size_t hashValue() const {
        return hashOfFields(id, name, category, kind, module, summary, frameworks, number);
    }
};

} // namespace corvel
