#pragma once
// Upper and lower case of one user-perceived character (an extended grapheme
// cluster, given as its UTF-8 bytes).
//
// A character of one scalar is upper case when that scalar has the Unicode
// Uppercase property; any character is also upper case when it equals its own
// full upper-case mapping (canonical equivalence) and is cased. Lower case
// likewise with the Lowercase property and the lower-case mapping. A character
// is cased when it is a single scalar with the Cased property, or when one of
// the two mappings changes it. Digits, punctuation and uncased letters are
// neither upper nor lower case.

#include <string_view>

namespace corvel::CharacterCase {

bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);

} // namespace corvel::CharacterCase
