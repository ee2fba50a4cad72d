#pragma once
// Strict base64 (RFC 4648 standard alphabet, "=" padding). Written without
// line breaks; read only when the whole text is base64: no white space, no
// line breaks, padding required.

#include <optional>
#include <string>
#include <string_view>

namespace corvel::Base64 {

std::string encode(std::string_view bytes);

/// The decoded bytes, or nothing when the text is not padded base64 as a
/// whole. Unused low bits of the last group are ignored.
std::optional<std::string> decode(std::string_view text);

} // namespace corvel::Base64
