/*
 * Reads typed values out of a JSON tree and builds the failure sentences. Each read checks the
 * value's case and otherwise throws through mismatch, which tells null ("missing value") from any
 * other type ("wrong type"). Child decoders point to their parent, and path walks that chain up to
 * the root to name where a failure happened.
 */
#include "registry/JSONDecoder.h"

#include <cmath>

#include "registry/RegistryError.h"

namespace corvel {
namespace {

// Beyond this magnitude a double no longer tells neighbouring integers apart.
constexpr double kLargestExactDouble = 9007199254740992.0; // 2^53

} // namespace

JSONDecoder JSONDecoder::member(std::string_view key) const& {
    const JSONValue::Object& object = members();
    auto found = object.find(key);
    if (found == object.end()) {
        throw JSONDecodingError("missing field \"" + RegistryError::clip(key) + "\" at " + path() + ".");
    }
    // The key view refers to the object's own key string, so it lives as long as the tree.
    return JSONDecoder(found->second, *this, std::string_view(found->first));
}

std::optional<JSONDecoder> JSONDecoder::optionalMember(std::string_view key) const& {
    const JSONValue::Object& object = members();
    auto found = object.find(key);
    // A null member counts as absent, so optional fields may be written as null.
    if (found == object.end() || found->second.kind() == JSONValue::Kind::Null) {
        return std::nullopt;
    }
    return JSONDecoder(found->second, *this, std::string_view(found->first));
}

std::string JSONDecoder::read(std::type_identity<std::string>) const {
    if (const std::string* text = value_->stringValue()) {
        return *text;
    }
    mismatch();
}

int64_t JSONDecoder::read(std::type_identity<int64_t>) const {
    if (auto integer = value_->intValue()) {
        return *integer;
    }
    if (auto number = value_->doubleValue()) {
        // A number not held as an integer is taken only when integral and at most 2^53 in
        // magnitude: 1e2 gives 100, while 1.5 or 1e20 is an invalid value.
        if (std::trunc(*number) == *number && std::fabs(*number) <= kLargestExactDouble) {
            return static_cast<int64_t>(*number);
        }
        invalidValue();
    }
    mismatch();
}

bool JSONDecoder::read(std::type_identity<bool>) const {
    if (auto flag = value_->boolValue()) {
        return *flag;
    }
    mismatch();
}

const JSONValue::Array& JSONDecoder::elements() const {
    if (const JSONValue::Array* list = value_->arrayValue()) {
        return *list;
    }
    mismatch();
}

const JSONValue::Object& JSONDecoder::members() const {
    if (const JSONValue::Object* object = value_->objectValue()) {
        return *object;
    }
    mismatch();
}

void JSONDecoder::invalidValue() const {
    // At the root there is no path to name.
    if (parent_ == nullptr) {
        throw JSONDecodingError("it is not valid JSON.");
    }
    throw JSONDecodingError("invalid value at " + path() + ".");
}

void JSONDecoder::mismatch() const {
    const char* kind = value_->kind() == JSONValue::Kind::Null ? "missing value at " : "wrong type at ";
    throw JSONDecodingError(kind + path() + ".");
}

std::string JSONDecoder::path() const {
    std::vector<const JSONDecoder*> steps;
    // Collects the steps leaf first, leaving out the root, then joins them in reverse.
    for (const JSONDecoder* step = this; step->parent_ != nullptr; step = step->parent_) {
        steps.push_back(step);
    }
    std::string joined;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (step != steps.rbegin()) {
            joined += '.';
        }
        // An element step prints as "[2]", giving paths such as "files.[2].sha256".
        if ((*step)->isElement_) {
            joined += '[';
            joined += std::to_string((*step)->index_);
            joined += ']';
        } else {
            joined += (*step)->key_;
        }
    }
    return joined.empty() ? "the root" : RegistryError::clip(joined);
}

} // namespace corvel
