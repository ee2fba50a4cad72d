#pragma once
// One string table of a localisation: a JSON object of key → text.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace corvel {

using StringTable = std::map<std::string, std::string, std::less<>>;

namespace StringTableFile {

/// The table in the file: every member of the top-level object whose value is
/// a text. None when the file is missing, unreadable, larger than `limit`
/// bytes, not JSON or not an object.
std::optional<StringTable> read(const std::filesystem::path& file, std::size_t limit);

} // namespace StringTableFile
} // namespace corvel
