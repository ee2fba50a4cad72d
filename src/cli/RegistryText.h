#pragma once
// The cleaner for outside text placed in command-line messages.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/UnicodeText.h"
#include "registry/RegistryError.h"

namespace corvel::RegistryText {

/// The limit every message applies to the outside text it quotes.
inline constexpr std::size_t messageLimit = RegistryError::messageLimit;

/// Drops the C0 and C1 control characters and DEL, then keeps the first
/// `limit` Unicode scalars. Adds no quotes and no ellipsis; never fails.
inline std::string clip(std::string_view text, std::size_t limit) {
    return UnicodeText::clip(text, limit);
}

/// The text as a message quotes it: cleaned and clipped to `messageLimit`, in double quotes.
inline std::string quoted(std::string_view text) {
    // Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "\"" + std::string&&.
    std::string result = "\"";
    result += clip(text, messageLimit);
    result += '"';
    return result;
}

} // namespace corvel::RegistryText
