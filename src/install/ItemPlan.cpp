#include "install/ItemPlan.h"

#include <array>
#include <utility>

#include "registry/RecordJSON.h"

namespace corvel {

namespace {

constexpr std::array<std::pair<ItemPlan::Action, std::string_view>, 4> rawValues{{
    {ItemPlan::Action::install, "install"},
    {ItemPlan::Action::update, "update"},
    {ItemPlan::Action::repair, "repair"},
    {ItemPlan::Action::unchanged, "unchanged"},
}};

} // namespace

std::string_view rawValue(ItemPlan::Action action) {
    for (const auto& [value, raw] : rawValues)
        if (value == action) return raw;
    return {};
}

std::optional<ItemPlan::Action> itemPlanActionFromRaw(std::string_view raw) {
    for (const auto& [value, text] : rawValues)
        if (text == raw) return value;
    return std::nullopt;
}

JSONValue ItemPlan::toJSON() const {
    JSONValue::Object members{{"id", id},
                              {"name", name},
                              {"toVersion", toVersion},
                              {"action", rawValue(action)},
                              {"requested", requested},
                              {"files", RecordJSON::array(files)}};
    if (fromVersion) members.emplace("fromVersion", *fromVersion);
    return JSONValue(std::move(members));
}

} // namespace corvel
