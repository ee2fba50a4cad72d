#include "registry/RegistryJSON.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "base/JSONError.h"
#include "base/JSONReader.h"
#include "registry/RegistryError.h"

namespace corvel {
namespace {

constexpr const char* kNotJSON = "it is not valid JSON.";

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
    try {
        return JSONReader::parse(bytes);
    } catch (const JSONError&) {
        throw RegistryError::malformed(std::string(what), kNotJSON);
    }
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
