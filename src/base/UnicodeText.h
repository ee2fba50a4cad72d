#pragma once
// Text helpers shared by every layer: UTF-8 repair, Unicode scalars,
// user-perceived characters (grapheme clusters), canonical composition and
// the White_Space property.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::UnicodeText {

/// Valid UTF-8 for any bytes: each maximal ill-formed subsequence becomes U+FFFD.
std::string repair(std::string_view bytes);

/// True when the bytes are well-formed UTF-8.
bool isValid(std::string_view bytes);

/// The Unicode scalars of (repaired) text.
std::u32string scalars(std::string_view text);

/// UTF-8 of the scalars (surrogates and values past U+10FFFF become U+FFFD).
std::string encode(std::u32string_view scalars);
void append(std::string& out, char32_t scalar);

/// Number of scalars of (repaired) text.
std::size_t scalarCount(std::string_view text);

/// Number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

/// The first `count` user-perceived characters (the whole text when shorter).
std::string characterPrefix(std::string_view text, std::size_t count);

/// The user-perceived characters of the text, each as its UTF-8 bytes.
std::vector<std::string> characters(std::string_view text);

/// Canonical composition (NFC); ASCII is returned as it is.
std::string nfc(std::string_view text);

/// Whether two texts are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

/// Full lower-case mapping of each scalar on its own (no context rules such as
/// the final sigma), as Unicode's default case mapping gives it per scalar.
std::string lowercased(std::string_view text);
/// Full upper-case mapping of each scalar on its own, likewise ("ß" → "SS").
std::string uppercased(std::string_view text);

/// The Unicode White_Space property.
bool isWhiteSpace(char32_t scalar);

/// Drops U+0000..U+001F, U+007F and U+0080..U+009F, then keeps the first
/// `limit` scalars. Invalid UTF-8 is repaired first.
std::string clip(std::string_view text, std::size_t limit);

/// Text fit for a terminal: drops the control characters that could steer
/// it (U+0000..U+001F but line feed and tab, U+007F and U+0080..U+009F),
/// keeps everything else. Invalid UTF-8 is repaired first.
std::string printable(std::string_view text);

} // namespace corvel::UnicodeText
