#include "kit/CharacterCase.h"

#include <string>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "registry/UnicodeText.h"

namespace corvel::CharacterCase {
namespace {

/// The one scalar of a character of a single scalar; none for longer ones.
bool singleScalar(std::string_view character, char32_t& scalar) {
    const std::u32string scalars = UnicodeText::scalars(character);
    if (scalars.size() != 1)
        return false;
    scalar = scalars.front();
    return true;
}

bool hasProperty(std::string_view character, UProperty property) {
    char32_t scalar = 0;
    return singleScalar(character, scalar) && u_hasBinaryProperty(static_cast<UChar32>(scalar), property);
}

// TODO(move to UnicodeText beside lowercased)
std::string uppercased(std::string_view input) {
    std::string out;
    for (char32_t c : UnicodeText::scalars(input)) {
        UChar source[2];
        int32_t sourceLength = 0;
        U16_APPEND_UNSAFE(source, sourceLength, static_cast<UChar32>(c));
        UChar upper[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strToUpper(upper, 8, source, sourceLength, "", &status);
        if (U_FAILURE(status) || length > 8) {
            UnicodeText::append(out, c);
            continue;
        }
        for (int32_t i = 0; i < length;) {
            UChar32 mapped;
            U16_NEXT_UNSAFE(upper, i, mapped);
            UnicodeText::append(out, static_cast<char32_t>(mapped));
        }
    }
    return out;
}

bool isUppercased(std::string_view character) {
    return UnicodeText::canonicallyEqual(uppercased(character), character);
}

bool isLowercased(std::string_view character) {
    return UnicodeText::canonicallyEqual(UnicodeText::lowercased(character), character);
}

bool isCased(std::string_view character) {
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
