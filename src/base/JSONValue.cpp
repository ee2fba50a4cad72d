/*
 * Builds and queries the JSON tree. The factory helpers make values of a chosen case, and each
 * accessor checks the variant and hands back the payload only when the value holds that case, so
 * callers test for absence instead of catching errors.
 */
#include "base/JSONValue.h"

namespace corvel {

JSONValue JSONValue::object(std::initializer_list<std::pair<std::string, JSONValue>> members) {
    Object result;
    for (const auto& [key, value] : members) {
        // insert_or_assign lets a later duplicate key win: {"a", 1} followed by {"a", 2} gives a =
        // 2.
        result.insert_or_assign(key, value);
    }
    return JSONValue(std::move(result));
}

JSONValue JSONValue::optional(const std::optional<std::string>& text) {
    return text ? JSONValue(*text) : JSONValue();
}

JSONValue JSONValue::strings(const std::vector<std::string>& texts) {
    return JSONValue(Array(texts.begin(), texts.end()));
}

JSONValue JSONValue::number(double value) {
    JSONValue result;
    // value == 0 is also true for -0.0, so both zeros are stored as positive 0.0.
    result.storage_ = value == 0 ? 0.0 : value;
    return result;
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const Object* members = objectValue();
    if (members == nullptr) {
        return nullptr;
    }
    auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const bool* value = std::get_if<bool>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<int64_t> JSONValue::intValue() const {
    if (const int64_t* value = std::get_if<int64_t>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const {
    if (const double* value = std::get_if<double>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace corvel
