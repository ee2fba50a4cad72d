/*
 * Loads one localisation string table from a file: reads it capped at `limit` bytes, parses the
 * bytes as JSON and keeps each top-level member whose value is a string. A filesystem error, an
 * oversize result, a JSON error or a root that is not an object each gives an empty optional
 * rather than an exception.
 */
#include "kit/StringTable.h"

#include <cstdint>
#include <string_view>

#include "base/JSONError.h"
#include "base/JSONReader.h"
#include "base/RegularFile.h"

namespace corvel::StringTableFile {

std::optional<StringTable> read(const std::filesystem::path& file, std::size_t limit) {
    std::string bytes;
    try {
        bytes = RegularFile::read(file, RegularFile::FinalLink::follow, static_cast<int64_t>(limit));
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
    // A result of exactly `limit` bytes passes; anything longer is refused here, whatever the read
    // itself did with the cap.
    if (bytes.size() > limit)
        return std::nullopt;
    JSONValue tree;
    try {
        tree = JSONReader::parse(bytes);
    } catch (const JSONError&) {
        return std::nullopt;
    }
    const JSONValue::Object* members = tree.objectValue();
    // A valid JSON document whose root is an array, string, number or null ends here as none, not
    // as an empty table.
    if (members == nullptr)
        return std::nullopt;
    StringTable table;
    // The end() hint helps only when the object yields keys in ascending order; the map's contents
    // are the same either way, and emplace never overwrites a key already stored.
    for (const auto& [key, value] : *members) {
        // A member whose value is a number, boolean, null, array or object is skipped, so such
        // members never make the whole table fail.
        if (const std::string* text = value.stringValue())
            table.emplace_hint(table.end(), key, *text);
    }
    return table;
}

} // namespace corvel::StringTableFile
