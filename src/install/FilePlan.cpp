#include "install/FilePlan.h"

#include <array>
#include <utility>

namespace corvel {

namespace {

constexpr std::array<std::pair<FilePlan::Action, std::string_view>, 8> rawValues{{
    {FilePlan::Action::create, "create"},
    {FilePlan::Action::replace, "replace"},
    {FilePlan::Action::unchanged, "unchanged"},
    {FilePlan::Action::conflict, "conflict"},
    {FilePlan::Action::overwrite, "overwrite"},
    {FilePlan::Action::incoming, "incoming"},
    {FilePlan::Action::delete_, "delete"},
    {FilePlan::Action::keepModified, "keep-modified"},
}};

} // namespace

std::string_view rawValue(FilePlan::Action action) {
    for (const auto& [value, raw] : rawValues)
        if (value == action) return raw;
    return {};
}

std::optional<FilePlan::Action> filePlanActionFromRaw(std::string_view raw) {
    for (const auto& [value, text] : rawValues)
        if (text == raw) return value;
    return std::nullopt;
}

JSONValue FilePlan::toJSON() const {
    return JSONValue::object({{"path", path}, {"action", rawValue(action)}});
}

} // namespace corvel
