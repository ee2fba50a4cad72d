#pragma once
// What an install or update does with one component and each of its files.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "install/FilePlan.h"

namespace corvel {

struct ItemPlan {
    enum class Action {
        install,   ///< not in the lock
        update,    ///< the lock holds another version
        repair,    ///< the lock holds this version and some file is not unchanged
        unchanged, ///< the lock holds this version and every file is unchanged
    };

    std::string id;
    /// The display name from the manifest.
    std::string name;
    /// The locked version before the plan; none when the component was not installed.
    std::optional<std::string> fromVersion;
    std::string toVersion;
    Action action = Action::install;
    /// Named by the developer (now or earlier), not only brought in as a dependency.
    bool requested = false;
    /// Sorted by path.
    std::vector<FilePlan> files;

    /// Every member; `fromVersion` left out when absent.
    JSONValue toJSON() const;

    friend bool operator==(const ItemPlan&, const ItemPlan&) = default;
};

template <> struct RawValues<ItemPlan::Action> {
    static constexpr std::string_view typeName = "ItemPlan.Action";
    static constexpr std::array<std::string_view, 4> texts{"install", "update", "repair", "unchanged"};
};

} // namespace corvel
