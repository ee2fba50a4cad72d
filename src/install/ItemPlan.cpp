#include "install/ItemPlan.h"

#include <utility>

#include "install/RawValues.h"
#include "registry/RecordJSON.h"

namespace corvel {

namespace {

constexpr RawValues<ItemPlan::Action, 4> rawValues{{{
    {ItemPlan::Action::install, "install"},
    {ItemPlan::Action::update, "update"},
    {ItemPlan::Action::repair, "repair"},
    {ItemPlan::Action::unchanged, "unchanged"},
}}};

} // namespace

std::string_view rawValue(ItemPlan::Action action) {
    return rawValues.text(action);
}

std::optional<ItemPlan::Action> itemPlanActionFromRaw(std::string_view raw) {
    return rawValues.parse(raw);
}

JSONValue ItemPlan::toJSON() const {
    JSONValue::Object members{{"id", id},
                              {"name", name},
                              {"toVersion", toVersion},
                              {"action", rawValue(action)},
                              {"requested", requested},
                              {"files", RecordJSON::array(files)}};
    if (fromVersion)
        members.emplace("fromVersion", *fromVersion);
    return JSONValue(std::move(members));
}

} // namespace corvel
