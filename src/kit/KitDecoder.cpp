/*
 * Walks a JSON tree one level at a time. object, required, ifPresent and elements hand out child
 * decoders whose path is this path plus the member key or "Index <i>". The scalar readers return
 * the value or throw a DecodingError that carries this path. A decoder keeps only a pointer to its
 * value, so the tree must outlive every decoder and every reference that string() and object()
 * return.
 */
#include "kit/KitDecoder.h"

#include <cmath>

namespace corvel {

DecodingError KitDecoder::mismatch() const {
    // A null where another type is wanted counts as a missing value; any other wrong type is a
    // mismatch.
    return value_->kind() == JSONValue::Kind::Null ? DecodingError::valueNotFound(codingPath_)
                                                   : DecodingError::typeMismatch(codingPath_);
}

DecodingError KitDecoder::corrupted(std::string detail) const {
    return DecodingError::dataCorrupted(codingPath_, std::move(detail));
}

const JSONValue::Object& KitDecoder::object() const {
    if (const auto* members = value_->objectValue()) {
        return *members;
    }
    throw mismatch();
}

std::vector<KitDecoder> KitDecoder::elements() const {
    const auto* values = value_->arrayValue();
    if (values == nullptr) {
        throw mismatch();
    }
    std::vector<KitDecoder> result;
    result.reserve(values->size());
    for (std::size_t i = 0; i < values->size(); ++i) {
        result.push_back(member("Index " + std::to_string(i), (*values)[i]));
    }
    return result;
}

KitDecoder KitDecoder::member(const std::string& key, const JSONValue& value) const {
    // Each child gets its own copy of the path, so sibling decoders never alter each other's keys.
    std::vector<std::string> path = codingPath_;
    path.push_back(key);
    return KitDecoder(value, std::move(path));
}

KitDecoder KitDecoder::required(std::string_view key) const {
    const auto& members = object();
    const auto found = members.find(key);
    if (found == members.end()) {
        throw DecodingError::keyNotFound(codingPath_, std::string(key));
    }
    return member(found->first, found->second);
}

std::optional<KitDecoder> KitDecoder::ifPresent(std::string_view key) const {
    const auto& members = object();
    const auto found = members.find(key);
    // A member whose value is null is treated the same as an absent one.
    if (found == members.end() || found->second.kind() == JSONValue::Kind::Null) {
        return std::nullopt;
    }
    return member(found->first, found->second);
}

double KitDecoder::number() const {
    // An integer literal is widened to double; a value of neither numeric kind fails through
    // mismatch.
    if (const auto whole = value_->intValue()) {
        return static_cast<double>(*whole);
    }
    if (const auto fraction = value_->doubleValue()) {
        return *fraction;
    }
    throw mismatch();
}

int64_t KitDecoder::integer() const {
    if (const auto whole = value_->intValue()) {
        return *whole;
    }
    throw mismatch();
}

int64_t KitDecoder::wholeNumber() const {
    if (const auto whole = value_->intValue()) {
        return *whole;
    }
    // number() already throws valueNotFound or typeMismatch for non-numbers, before the
    // whole-value and range checks.
    const double value = number();
    // The upper bound is exclusive because 2^63 is one past the largest int64, while -2^63 fits:
    // 3.0 gives 3, but 3.5 and 1e19 are type mismatches.
    if (std::isfinite(value) && value == std::trunc(value) && value >= -0x1p63 && value < 0x1p63) {
        return static_cast<int64_t>(value);
    }
    throw DecodingError::typeMismatch(codingPath_);
}

const std::string& KitDecoder::string() const {
    if (const auto* text = value_->stringValue()) {
        return *text;
    }
    throw mismatch();
}

bool KitDecoder::boolean() const {
    if (const auto flag = value_->boolValue()) {
        return *flag;
    }
    throw mismatch();
}

} // namespace corvel
