/*
 * Decides whether a plan would do nothing, judging its item plans alone.
 */
#include "install/InstallPlan.h"

#include <algorithm>

namespace corvel {

bool InstallPlan::isNoOp() const {
    return std::all_of(items.begin(), items.end(),
                       [](const ItemPlan& item) { return item.action == ItemPlan::Action::unchanged; });
}

} // namespace corvel
