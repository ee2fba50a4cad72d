#pragma once
// Theme files as bytes: bounded reading with migration of older files and
// validation, and writing in the layout of the program's JSON documents
// without the final line feed. Every failure is a VelinThemeError.

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/VelinTheme.h"
#include "kit/VelinThemeError.h"

namespace corvel {

struct VelinThemeCodec {
    static constexpr int64_t maximumBytes = 262'144;
    static constexpr int maximumDepth = 6;

    /// The validated theme of a file: size, parse, shape, depth, migration,
    /// decoding and validation, in that order; the first failure is thrown.
    static VelinTheme decode(std::string_view bytes);
    /// The file of a theme: pretty, keys in byte order, no final line feed.
    static std::string encode(const VelinTheme& theme);
};

} // namespace corvel
