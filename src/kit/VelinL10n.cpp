/*
 * Looks up the kit's localized strings in the VelinKit table of the module bundle, passing each
 * key's raw value both as the key and as the value argument; the formatted variant substitutes
 * arguments only after the lookup.
 */
#include "kit/VelinL10n.h"

namespace corvel {
namespace {

constexpr std::string_view kTable = "VelinKit";

std::string lookUp(VelinL10n::Key key, std::string_view localization) {
    const std::string_view raw = rawValue(key);
    return VelinL10n::bundle().localizedString(raw, raw, kTable, localization);
}

} // namespace

const ResourceBundle& VelinL10n::bundle() {
    return ResourceBundle::module();
}

std::string VelinL10n::string(Key key) {
    return lookUp(key, bundle().preferredLocalization());
}

std::string VelinL10n::string(Key key, const std::vector<VelinFormatArgument>& arguments) {
    return LocalizedFormat::format(string(key), arguments);
}

std::string VelinL10n::string(Key key, std::string_view localization) {
    // A localization the bundle lacks falls back to the bundle's preferred localization instead of
    // failing.
    if (!bundle().hasLocalization(localization))
        return string(key);
    return lookUp(key, localization);
}

} // namespace corvel
