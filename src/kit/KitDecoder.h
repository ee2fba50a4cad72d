#pragma once
// Reading kit values out of a JSON tree (the kit's JSON forms). A decoder is
// one value of the tree and the keys leading to it; every failure is a
// DecodingError at that place. There are no coercions: true is not a number,
// "1" is not a number; an integer literal reads as a number.
//
// A record takes part with `static Record decode(const KitDecoder&)` and is
// written with `JSONValue toJSON() const`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/JSONValue.h"
#include "base/RawValues.h"
#include "kit/DecodingError.h"
#include "kit/MessageText.h"

namespace corvel {

class KitDecoder {
  public:
    explicit KitDecoder(const JSONValue& value, std::vector<std::string> codingPath = {})
        : value_(&value), codingPath_(std::move(codingPath)) {}

    const std::vector<std::string>& codingPath() const { return codingPath_; }

    /// The members of this object (null: valueNotFound; other types: typeMismatch).
    const JSONValue::Object& object() const;
    /// The decoder of a member; keyNotFound when absent.
    KitDecoder required(std::string_view key) const;
    /// The decoder of a member that is present and not null; none otherwise.
    std::optional<KitDecoder> ifPresent(std::string_view key) const;
    /// The decoders of the elements of this array (null: valueNotFound; other
    /// types: typeMismatch); element i is at the key "Index <i>".
    std::vector<KitDecoder> elements() const;
    /// The decoder of a member that this object is known to hold.
    KitDecoder member(const std::string& key, const JSONValue& value) const;

    double number() const;
    int64_t integer() const;
    /// An integer, or a number with a whole value inside the signed 64-bit
    /// range (1.0 and 1e0 are 1); anything else is a type mismatch.
    int64_t wholeNumber() const;
    const std::string& string() const;
    bool boolean() const;

    /// A string among the raw values of E; any other string is dataCorrupted
    /// with the text "Cannot initialize <type> from invalid String value <text>".
    template <RawValueEnum E> E enumeration() const {
        const std::string& text = string();
        if (const auto value = fromRawValue<E>(text)) {
            return *value;
        }
        throw corrupted("Cannot initialize " + std::string(RawValues<E>::typeName) +
                        " from invalid String value " + messageText(text));
    }

    /// The value as T: a number, a string, an enumeration or a record.
    template <class T> T as() const {
        if constexpr (std::is_same_v<T, double>) {
            return number();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return string();
        } else if constexpr (RawValueEnum<T>) {
            return enumeration<T>();
        } else {
            return T::decode(*this);
        }
    }

    /// The member as T when present and not null, else `fallback`.
    template <class T> T valueOr(std::string_view key, T fallback) const {
        const auto found = ifPresent(key);
        return found ? found->template as<T>() : std::move(fallback);
    }

    /// The error for a value of the right type that the reader refuses here.
    DecodingError corrupted(std::string detail) const;

  private:
    /// The error for a value of the wrong type here (valueNotFound for null).
    DecodingError mismatch() const;

    const JSONValue* value_;
    std::vector<std::string> codingPath_;
};

/// The JSON form of an enumeration value: its raw value.
template <RawValueEnum E> JSONValue toJSON(E value) {
    return JSONValue(rawValue(value));
}

} // namespace corvel
