#pragma once
// The program's own JSON document tree. Records are written by turning them
// into a JSONValue (their `toJSON()`) and handing it to the one writer
// (JSONWriter); the reader (JSONReader) produces one. Each document format
// wraps both in its own gate with its own bounds and errors.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace corvel {

class JSONValue {
  public:
    /// The cases, in the order of the variant below. `Double` holds a number that
    /// was read from a document but is not a plain 64-bit integer literal (it was
    /// written with a fraction or an exponent, or lies beyond the signed range);
    /// the canonical form has no such numbers, so the writer refuses them.
    enum class Kind { Bool, Int, String, Array, Object, Null, Double };

    using Array = std::vector<JSONValue>;
    /// Members in ascending UTF-8 byte order of their keys; one entry per key.
    using Object = std::map<std::string, JSONValue, std::less<>>;

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : storage_(value) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) JSONValue(Integer value)
        : storage_(saturated(value)) {}
    /// A character is text, as in 'x' → "x".
    JSONValue(char character) : storage_(std::string(1, character)) {}
    JSONValue(const char* text) : storage_(std::string(text)) {}
    JSONValue(std::string text) : storage_(std::move(text)) {}
    JSONValue(std::string_view text) : storage_(std::string(text)) {}
    JSONValue(Array elements) : storage_(std::move(elements)) {}
    JSONValue(Object members) : storage_(std::move(members)) {}
    /// Fractions never enter by accident; see `number`.
    JSONValue(double) = delete;

    /// An object from key-value pairs in the order written; a key given again
    /// replaces the value given earlier.
    static JSONValue object(std::initializer_list<std::pair<std::string, JSONValue>> members);
    /// The text when present, null when absent.
    static JSONValue optional(const std::optional<std::string>& text);
    /// An array of the texts, in order.
    static JSONValue strings(const std::vector<std::string>& texts);
    /// The JSON form of a record: every record that enters a result or a
    /// document has `JSONValue toJSON() const`, which leaves absent optional
    /// fields out (it does not write null for them).
    template <class Record>
    requires requires(const Record& record) {
        { record.toJSON() } -> std::convertible_to<JSONValue>;
    }
    static JSONValue from(const Record& record) { return record.toJSON(); }
    /// A number of the `Double` case (a document's number that is not a plain
    /// 64-bit integer). The tree has one zero: a negative zero is stored as
    /// zero, as the integer literal -0 already reads as 0, so that every text
    /// of zero ("-0", "-0.0", "0e0") reads as one value and is written "0".
    static JSONValue number(double value);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    /// The member under `key` when this is an object that holds it; null pointer otherwise.
    const JSONValue* operator[](std::string_view key) const;

    // The payload when the value is of that case; none otherwise.
    const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
    const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
    std::optional<bool> boolValue() const;
    std::optional<int64_t> intValue() const;
    // For the writer and the decoder, which walk every case.
    const Object* objectValue() const { return std::get_if<Object>(&storage_); }
    std::optional<double> doubleValue() const;

    /// Same case and equal payloads; objects compare as maps.
    friend bool operator==(const JSONValue& a, const JSONValue& b) { return a.storage_ == b.storage_; }

  private:
    using Storage = std::variant<bool, int64_t, std::string, Array, Object, std::monostate, double>;

    template <class Integer> static int64_t saturated(Integer value) {
        if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(int64_t)) {
            constexpr auto largest = static_cast<Integer>(INT64_MAX);
            return static_cast<int64_t>(value > largest ? largest : value);
        } else {
            return static_cast<int64_t>(value);
        }
    }

    Storage storage_{std::monostate{}};
};

} // namespace corvel
