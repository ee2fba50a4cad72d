/*
 * Stores seven spacing steps as named fields and reaches them through one table of member pointers
 * in step order, so indexing, listing, scaling, writing and reading all walk the same table.
 * Reading starts from the standard spacing and overrides each step found in the JSON.
 */
#include "kit/VelinSpacing.h"

#include <cmath>

#include "kit/KitDecoder.h"

namespace corvel {
namespace {

// The fields in step order.
constexpr double VelinSpacing::*kFields[] = {&VelinSpacing::xxs, &VelinSpacing::xs, &VelinSpacing::sm,
                                             &VelinSpacing::md,  &VelinSpacing::lg, &VelinSpacing::xl,
                                             &VelinSpacing::xxl};

} // namespace

const VelinSpacing& VelinSpacing::standard() {
    static const VelinSpacing value{4, 8, 12, 16, 24, 32, 48};
    return value;
}

double VelinSpacing::operator[](VelinSpacingStep step) const {
    // The step's enum position indexes the table, so the step enum must list its seven cases in
    // table order; the fourth step reads md, which is 16 in the standard spacing.
    return this->*kFields[static_cast<std::size_t>(step)];
}

std::vector<double> VelinSpacing::values() const {
    std::vector<double> list;
    for (const auto field : kFields) {
        list.push_back(this->*field);
    }
    return list;
}

VelinSpacing VelinSpacing::scaled(double factor) const {
    VelinSpacing result = *this;
    for (const auto field : kFields) {
        // Each step is rounded to whole points, so scaling by 0.8 turns 12 into 10 and 4 into 3.
        result.*field = std::round(this->*field * factor);
    }
    return result;
}

JSONValue VelinSpacing::toJSON() const {
    JSONValue::Object members;
    for (const VelinSpacingStep step : allCases<VelinSpacingStep>()) {
        members.emplace(std::string(rawValue(step)), JSONValue::number((*this)[step]));
    }
    return JSONValue(std::move(members));
}

VelinSpacing VelinSpacing::decode(const KitDecoder& json) {
    VelinSpacing result = standard();
    for (const VelinSpacingStep step : allCases<VelinSpacingStep>()) {
        const auto field = kFields[static_cast<std::size_t>(step)];
        result.*field = json.valueOr(rawValue(step), result.*field);
    }
    return result;
}

} // namespace corvel
