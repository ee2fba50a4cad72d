#include "registry/RegistryJSON.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <simdjson.h>

#include "registry/RegistryError.h"

namespace corvel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kNotJSON = "it is not valid JSON.";

// The parser has already checked the text, and the depth scan has bounded
// the recursion to twelve levels.
JSONValue treeOf(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        const simdjson::dom::array children(element);
        JSONValue::Array elements;
        elements.reserve(children.size());
        for (simdjson::dom::element child : children) {
            elements.push_back(treeOf(child));
        }
        return JSONValue(std::move(elements));
    }
    case Type::OBJECT: {
        JSONValue::Object members;
        for (simdjson::dom::key_value_pair member : simdjson::dom::object(element)) {
            // Of two members with the same key the first is kept (and the
            // later one is not even converted).
            // Keys mostly come in ascending order: then the place is the end.
            const auto place = members.empty() || members.rbegin()->first < member.key
                                   ? members.end()
                                   : members.lower_bound(member.key);
            if (place == members.end() || place->first != member.key) {
                members.emplace_hint(place, std::string(member.key), treeOf(member.value));
            }
        }
        return JSONValue(std::move(members));
    }
    case Type::INT64:
        return JSONValue(int64_t(element));
    case Type::UINT64:
        // Plain digits past the signed range: no integer field can take them.
        return JSONValue::number(static_cast<double>(uint64_t(element)));
    case Type::DOUBLE:
        return JSONValue::number(double(element));
    case Type::STRING:
        return JSONValue(std::string_view(element));
    case Type::BOOL:
        return JSONValue(bool(element));
    case Type::NULL_VALUE:
        break;
    }
    return JSONValue();
}

// The bytes the depth scan acts on outside strings.
constexpr std::array<bool, 256> kScanned = [] {
    std::array<bool, 256> scanned{};
    for (const unsigned char byte : std::string_view("\"[]{}")) {
        scanned[byte] = true;
    }
    return scanned;
}();

// Where the string that opened just before `at` ends: past its closing quote,
// or `end` when it is not closed. A quote closes the string exactly when the
// run of backslashes right before it (inside the string) has even length; the
// bytes in between need no look.
const char* pastString(const char* at, const char* end) {
    const char* const start = at;
    for (;;) {
        const void* found = std::memchr(at, '"', static_cast<std::size_t>(end - at));
        if (found == nullptr) {
            return end;
        }
        const char* quote = static_cast<const char*>(found);
        std::size_t backslashes = 0;
        for (const char* before = quote; before != start && before[-1] == '\\'; --before) {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return quote + 1;
        }
        at = quote + 1;
    }
}

} // namespace

int64_t RegistryJSON::depth(std::string_view bytes) {
    int64_t level = 0, deepest = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at != end) {
        const char byte = *at++;
        if (!kScanned[static_cast<unsigned char>(byte)]) {
            continue;
        }
        if (byte == '"') {
            at = pastString(at, end);
        } else if (byte == '[' || byte == '{') {
            deepest = std::max(deepest, ++level);
        } else if (byte == ']' || byte == '}') {
            --level;
        }
    }
    return deepest;
}

JSONValue RegistryJSON::parse(std::string_view bytes, std::string_view what, int64_t limit) {
    const auto size = static_cast<int64_t>(bytes.size());
    if (size > limit) {
        throw RegistryError::tooLarge(std::string(what), size, limit);
    }
    if (depth(bytes) > maximumDepth) {
        throw RegistryError::tooDeep(std::string(what), maximumDepth);
    }
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The parser copies the text into a padded buffer; never hand it a null pointer.
    const char* text = bytes.empty() ? "" : bytes.data();
    const simdjson::error_code error = parser.parse(text, bytes.size()).get(root);
    if (error == simdjson::MEMALLOC) {
        throw std::bad_alloc();
    }
    if (error != simdjson::SUCCESS) {
        throw RegistryError::malformed(std::string(what), kNotJSON);
    }
    return treeOf(root);
}

void RegistryJSON::reportingFailures(std::string_view what, const std::function<void()>& read) {
    try {
        read();
    } catch (const JSONDecodingError& failure) {
        throw RegistryError::malformed(std::string(what), failure.what());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // An error of another kind raised by a record's own reading code.
        throw RegistryError::malformed(std::string(what), kNotJSON);
    }
}

} // namespace corvel
