/*
 * Decides whether one character is upper- or lower-case. A single scalar first gets ICU's binary
 * property. Otherwise the character counts when its case mapping leaves it canonically unchanged
 * and it is cased at all.
 */
#include "kit/CharacterCase.h"

#include <string>
#include <unicode/uchar.h>

#include "base/UnicodeText.h"

namespace corvel::CharacterCase {
namespace {

/// The one scalar of a character of a single scalar; none for longer ones.
bool singleScalar(std::string_view character, char32_t& scalar) {
    const std::u32string scalars = UnicodeText::scalars(character);
    // A character of several scalars, or of none, yields false, so the property tests fall back to
    // the mapping tests.
    if (scalars.size() != 1)
        return false;
    scalar = scalars.front();
    return true;
}

bool hasProperty(std::string_view character, UProperty property) {
    char32_t scalar = 0;
    return singleScalar(character, scalar) && u_hasBinaryProperty(static_cast<UChar32>(scalar), property);
}

bool isUppercased(std::string_view character) {
    return UnicodeText::canonicallyEqual(UnicodeText::uppercased(character), character);
}

bool isLowercased(std::string_view character) {
    return UnicodeText::canonicallyEqual(UnicodeText::lowercased(character), character);
}

bool isCased(std::string_view character) {
    // A character is cased when ICU says so or when either mapping changes it; a digit maps to
    // itself both ways and so is neither upper nor lower.
    return hasProperty(character, UCHAR_CASED) || !isUppercased(character) || !isLowercased(character);
}

} // namespace

bool isUppercase(std::string_view character) {
    return hasProperty(character, UCHAR_UPPERCASE) || (isUppercased(character) && isCased(character));
}

bool isLowercase(std::string_view character) {
    return hasProperty(character, UCHAR_LOWERCASE) || (isLowercased(character) && isCased(character));
}

} // namespace corvel::CharacterCase
