/*
 * Turns one component's plan into a JSON object, with the action as its raw text and the files in
 * RecordJSON's array form.
 */
#include "install/ItemPlan.h"

#include <utility>

#include "registry/RecordJSON.h"

namespace corvel {

JSONValue ItemPlan::toJSON() const {
    JSONValue::Object members{{"id", id},
                              {"name", name},
                              {"toVersion", toVersion},
                              {"action", rawValue(action)},
                              {"requested", requested},
                              {"files", RecordJSON::array(files)}};
    // An absent fromVersion leaves the key out rather than writing null.
    if (fromVersion)
        members.emplace("fromVersion", *fromVersion);
    return JSONValue(std::move(members));
}

} // namespace corvel
