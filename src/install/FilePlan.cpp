#include "install/FilePlan.h"

#include "install/RawValues.h"

namespace corvel {

namespace {

constexpr RawValues<FilePlan::Action, 8> rawValues{{{
    {FilePlan::Action::create, "create"},
    {FilePlan::Action::replace, "replace"},
    {FilePlan::Action::unchanged, "unchanged"},
    {FilePlan::Action::conflict, "conflict"},
    {FilePlan::Action::overwrite, "overwrite"},
    {FilePlan::Action::incoming, "incoming"},
    {FilePlan::Action::delete_, "delete"},
    {FilePlan::Action::keepModified, "keep-modified"},
}}};

} // namespace

std::string_view rawValue(FilePlan::Action action) {
    return rawValues.text(action);
}

std::optional<FilePlan::Action> filePlanActionFromRaw(std::string_view raw) {
    return rawValues.parse(raw);
}

JSONValue FilePlan::toJSON() const {
    return JSONValue::object({{"path", path}, {"action", rawValue(action)}});
}

} // namespace corvel
