#pragma once
// The gate through which registry and project documents are read and written.
//
// Reading is bounded: the byte count is checked against the caller's limit and
// the nesting depth is measured by a byte scan before any parsing, so an
// oversized or deeply nested document never reaches the parser. Every other
// reading failure is one RegistryError::malformed(what, detail) whose detail
// names the place (see JSONDecoder.h for the details and the record hook).
//
// Writing is canonical: the pretty layout of JSONWriter (see there), whose
// bytes are a file format.

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"

namespace corvel {

struct RegistryJSON {
    /// Byte limit for one JSON document of the registry.
    static constexpr int64_t maximumDocumentBytes = 1'048'576;
    /// Byte limit for one component file.
    static constexpr int64_t maximumFileBytes = 1'048'576;
    /// The nesting limit every document is held to.
    static constexpr int64_t maximumDepth = 12;

    /// Reads a document as T (a record with `static T decode(const JSONDecoder&)`,
    /// or any other type JSONDecoder::as reads). `what` names the document in
    /// messages ("corvel.json"). Throws RegistryError::tooLarge when the bytes
    /// exceed `limit` (a negative limit refuses everything), tooDeep beyond 12
    /// levels, malformed for anything else; never returns a partial value.
    template <class T> static T decode(std::string_view bytes, std::string_view what, int64_t limit) {
        const JSONValue tree = parse(bytes, what, limit);
        std::optional<T> result;
        reportingFailures(what, [&] { result.emplace(JSONDecoder(tree).as<T>()); });
        return std::move(*result);
    }

    /// The bounded reading alone: size test, depth scan, then the JSON text
    /// (UTF-8, a leading byte-order mark skipped) as a tree. Of two members with
    /// the same key the first is kept. A number that cannot be represented
    /// (2^64 and beyond, or beyond the range of a double) makes the text
    /// "it is not valid JSON.", like any syntax error or invalid UTF-8.
    static JSONValue parse(std::string_view bytes, std::string_view what, int64_t limit);

    /// The canonical bytes of the value. Text that is not valid UTF-8 is
    /// repaired (U+FFFD). A number of the Double case has no canonical form and
    /// fails with malformed("value", "it could not be encoded.").
    static std::string encode(const JSONValue& value);
    /// The same members in the same order with no white space between tokens,
    /// "/" written as "\/" and no final line feed (the transaction journal).
    static std::string encodeCompact(const JSONValue& value);
    template <class Record>
    requires requires(const Record& record) {
        { record.toJSON() } -> std::convertible_to<JSONValue>;
    }
    static std::string encode(const Record& record) { return encode(JSONValue(record.toJSON())); }

    /// The greatest nesting depth found by a byte scan that skips strings;
    /// closing brackets may take the level below zero.
    static int64_t depth(std::string_view bytes);

  private:
    /// Runs `read`, turning every failure into RegistryError::malformed.
    static void reportingFailures(std::string_view what, const std::function<void()>& read);
};

} // namespace corvel
