#pragma once
// Comparing protocol texts (URL schemes, header names) without regard to the
// case of ASCII letters.

#include <cstddef>
#include <string_view>

namespace corvel::CaselessText {

inline char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether `text` begins with `prefix`, ASCII letters compared caselessly.
inline bool startsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowered(text[i]) != lowered(prefix[i]))
            return false;
    return true;
}

/// Whether the texts are equal, ASCII letters compared caselessly.
inline bool equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWith(a, b);
}

} // namespace corvel::CaselessText
