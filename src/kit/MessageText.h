#pragma once
// Outside text (a key, a colour text, an enumeration value) as it may appear
// in a kit error message: without control characters, so that a file cannot
// put terminal escapes into a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/UnicodeText.h"

namespace corvel {

/// The text without U+0000–U+001F and U+007F–U+009F.
inline std::string messageText(std::string_view text) {
    return UnicodeText::clip(text, SIZE_MAX);
}

/// The same, then cut to its first `characters` user-perceived characters.
inline std::string messageText(std::string_view text, std::size_t characters) {
    return UnicodeText::characterPrefix(messageText(text), characters);
}

} // namespace corvel
