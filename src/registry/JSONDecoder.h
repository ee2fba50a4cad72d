#pragma once
// Typed reading of records out of a JSON tree, with the place of every failure.
//
// A record takes part by providing
//
//     static Record decode(const JSONDecoder& json);
//
// which is handed the record's JSON object and reads its fields IN THE ORDER
// THE RECORD DECLARES THEM: the first field that fails is the one reported, so
// a document lacking both "registry" and "themesPath" reports "registry" when
// that field comes first. A braced initializer evaluates its elements left to
// right (function arguments do not), so this is safe:
//
//     struct ManifestFile {
//         std::string path;
//         std::string sha256;
//         int64_t bytes;
//         static ManifestFile decode(const JSONDecoder& json) {
//             return {json.requiredString("path"), json.requiredString("sha256"), json.requiredInt("bytes")};
//         }
//     };
//     auto file = RegistryJSON::decode<ManifestFile>(bytes, "manifest.json",
//                                                    RegistryJSON::maximumDocumentBytes);
//
// What `as<T>()`, `required<T>(key)` and `optional<T>(key)` can read:
//   std::string                  a JSON string
//   int64_t                      a JSON number that is an integer (see `as`)
//   bool                         true or false
//   std::vector<E>               an array, each element read as E ("files.[2]")
//   std::map<std::string, E>     an object, each member read as E
//   a record                     an object, read by the record's own `decode`
// There are no coercions: 1 is not a bool, "1" is not a number.
//
// Failures are thrown as JSONDecodingError carrying the detail sentence;
// RegistryJSON::decode turns it into RegistryError::malformed.
//   "wrong type at <path>."            a value of another JSON type
//   "missing value at <path>."         null where a value is required
//   "missing field \"<key>\" at <path>."  a required member is absent (<path>
//                                      is that of the object lacking it)
//   "invalid value at <path>."         the right type but not takeable: a
//                                      number that is no integer in range, or
//                                      a value refused by the record (see
//                                      `invalidValue`)
// A path joins keys and "[index]" steps with "." ("files.[2].sha256"); the root
// is "the root". Paths and keys are cleaned with RegistryError::clip.
//
// A decoder refers to the tree and to its parent decoder: use it only while
// they live (inside the `decode` call that received its parent).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/JSONValue.h"

namespace corvel {

/// A failure of the typed decoder; `what()` is the detail sentence.
class JSONDecodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JSONDecoder {
  public:
    /// A decoder for the root of `tree`.
    explicit JSONDecoder(const JSONValue& tree) : value_(&tree) {}

    /// This value read as T (see the list above). An integer is taken from a
    /// number written as plain digits within the signed 64-bit range, or from
    /// one written with a fraction or exponent whose value is integral and at
    /// most 2^53 in magnitude (1.0, 1e2); any other number is an invalid value.
    template <class T> T as() const { return read(std::type_identity<T>{}); }

    /// The member `key` of this object; "missing field" when it is absent. A
    /// null member is returned as it is (reading it then says "missing value").
    JSONDecoder member(std::string_view key) const&;
    /// The member `key` of this object; none when it is absent or null.
    std::optional<JSONDecoder> optionalMember(std::string_view key) const&;
    // A child must not outlive its parent.
    JSONDecoder member(std::string_view key) const&& = delete;
    std::optional<JSONDecoder> optionalMember(std::string_view key) const&& = delete;

    /// The member `key` read as T; absent or null fails.
    template <class T> T required(std::string_view key) const { return member(key).template as<T>(); }
    /// The member `key` read as T; absent or null gives none, any other type fails.
    template <class T> std::optional<T> optional(std::string_view key) const {
        if (auto child = optionalMember(key)) {
            return child->template as<T>();
        }
        return std::nullopt;
    }

    std::string requiredString(std::string_view key) const { return required<std::string>(key); }
    std::optional<std::string> optionalString(std::string_view key) const {
        return optional<std::string>(key);
    }
    int64_t requiredInt(std::string_view key) const { return required<int64_t>(key); }
    bool requiredBool(std::string_view key) const { return required<bool>(key); }

    /// Refuses this value: "invalid value at <path>." For a record's own rules
    /// (an unknown enumeration text, say): `json.member("kind").invalidValue()`.
    /// At the root, where there is no path, the detail is "it is not valid JSON.".
    [[noreturn]] void invalidValue() const;

  private:
    JSONDecoder(const JSONValue& value, const JSONDecoder& parent, std::string_view key)
        : value_(&value), parent_(&parent), key_(key) {}
    JSONDecoder(const JSONValue& value, const JSONDecoder& parent, std::size_t index)
        : value_(&value), parent_(&parent), index_(index), isElement_(true) {}

    std::string read(std::type_identity<std::string>) const;
    int64_t read(std::type_identity<int64_t>) const;
    bool read(std::type_identity<bool>) const;

    template <class Element> std::vector<Element> read(std::type_identity<std::vector<Element>>) const {
        const JSONValue::Array& list = elements();
        std::vector<Element> result;
        result.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            result.push_back(JSONDecoder(list[i], *this, i).template as<Element>());
        }
        return result;
    }

    template <class Element>
    std::map<std::string, Element> read(std::type_identity<std::map<std::string, Element>>) const {
        std::map<std::string, Element> result;
        for (const auto& [key, value] : members()) {
            result.emplace(key, JSONDecoder(value, *this, key).template as<Element>());
        }
        return result;
    }

    template <class Record> Record read(std::type_identity<Record>) const {
        static_assert(!std::is_arithmetic_v<Record>, "integers are read as int64_t");
        static_assert(std::is_same_v<decltype(Record::decode(std::declval<const JSONDecoder&>())), Record>,
                      "a record read from JSON needs `static Record decode(const JSONDecoder&)`");
        members();
        return Record::decode(*this);
    }

    /// The payload of an array or object; "missing value" for null, "wrong type" otherwise.
    const JSONValue::Array& elements() const;
    const JSONValue::Object& members() const;

    /// The value is not of the case asked for: "missing value" for null, "wrong type" otherwise.
    [[noreturn]] void mismatch() const;
    std::string path() const;

    const JSONValue* value_;
    const JSONDecoder* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    bool isElement_ = false;
};

} // namespace corvel
