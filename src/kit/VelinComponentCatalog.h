#pragma once
// The fixed catalogue of the kit's 50 components, compiled into the library:
// listing, look-up by identifier and by category, and the rule that derives a
// component identifier from a type name.

#include <string>
#include <string_view>
#include <vector>

#include "kit/VelinComponentInfo.h"

namespace corvel {

struct VelinComponentCatalog {
    /// Every entry, in catalogue order; built once, on first use.
    static const std::vector<VelinComponentInfo>& all();

    /// The first entry whose id equals `id` exactly (no trimming, no case
    /// folding); null when there is none.
    static const VelinComponentInfo* component(std::string_view id);

    /// The entries of one category, in catalogue order.
    static std::vector<VelinComponentInfo> components(VelinComponentCategory category);

    /// The kebab-case identifier of a type name, on its user-perceived
    /// characters: a hyphen goes before an upper-case character that follows a
    /// lower-case one, or that follows an upper-case one and is itself followed
    /// by a lower-case one (so a run of capitals stays one word); every
    /// character is then written in its full lower-case mapping.
    /// "VelinOTPField" → "velin-otp-field", "Velin3DView" → "velin3d-view".
    static std::string identifier(std::string_view name);
};

} // namespace corvel
