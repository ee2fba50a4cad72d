/*
 * Handles UTF-8 text with a hand-written decoder that turns bytes into scalars and replaces each
 * ill-formed subpart with U+FFFD. Validation, repair, counting and clipping use that decoder
 * directly. User-perceived characters and NFC go through ICU on repaired text, and case mapping
 * goes through ICU one scalar at a time. ASCII-only input skips ICU, and when ICU cannot provide a
 * break iterator or normalizer, the result falls back to one character per scalar or to
 * unnormalized text.
 */
#include "base/UnicodeText.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

namespace corvel::UnicodeText {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar starting at `i`. On success returns the scalar and moves
// `i` past it; on an ill-formed sequence moves `i` past its maximal subpart and
// returns U+FFFD (the decoder of the WHATWG Encoding standard).
char32_t decodeOne(std::string_view s, std::size_t& i, bool& ok) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    ok = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    // Lead bytes C2 to DF start two-byte sequences; C0 and C1 could only give overlong forms, so
    // they fall to the rejecting branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // Narrowing the range of the first continuation byte rejects overlong forms after E0 and
        // surrogates after ED; for example, ED A0 80 would be U+D800.
        if (b0 == 0xE0)
            lower = 0xA0;
        if (b0 == 0xED)
            upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // The same for four bytes: after F0 the first continuation byte must be at least 90 to
        // avoid overlong forms, and after F4 at most 8F to stay within U+10FFFF.
        if (b0 == 0xF0)
            lower = 0x90;
        if (b0 == 0xF4)
            upper = 0x8F;
    } else {
        ++i;
        ok = false;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 0; n < need; ++n, ++k) {
        // On a bad or missing continuation byte, i stops at that byte rather than past it, so the
        // byte is decoded afresh: E2 82 41 gives U+FFFD, then 'A'.
        if (k >= s.size() || byte(k) < lower || byte(k) > upper) {
            i = k;
            ok = false;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
        lower = 0x80;
        upper = 0xBF;
    }
    i = k;
    return cp;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Where the character of ASCII text that starts at `at` ends: CR LF is one
// character, every other byte is one.
std::size_t asciiCharacterEnd(std::string_view text, std::size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

} // namespace

void append(std::string& out, char32_t c) {
    // Values beyond U+10FFFF and surrogates cannot be carried by UTF-8, so they are written as
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isValid(std::string_view bytes) {
    std::size_t i = 0;
    bool ok = true;
    while (i < bytes.size()) {
        decodeOne(bytes, i, ok);
        if (!ok)
            return false;
    }
    return true;
}

std::string repair(std::string_view bytes) {
    // Valid input is copied as it is, so repair leaves such text byte for byte unchanged.
    if (isValid(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    bool ok = true;
    while (i < bytes.size())
        append(out, decodeOne(bytes, i, ok));
    return out;
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    bool ok = true;
    while (i < text.size())
        out.push_back(decodeOne(text, i, ok));
    return out;
}

std::string encode(std::u32string_view cs) {
    std::string out;
    out.reserve(cs.size());
    for (char32_t c : cs)
        append(out, c);
    return out;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t n = 0, i = 0;
    bool ok = true;
    while (i < text.size()) {
        // Each ill-formed subpart counts as one scalar, the U+FFFD it would be repaired into.
        decodeOne(text, i, ok);
        ++n;
    }
    return n;
}

std::vector<std::string> characters(std::string_view input) {
    std::vector<std::string> out;
    if (input.empty())
        return out;
    // ICU works on repaired text, so the boundaries it reports are byte offsets into text.
    const std::string text = repair(input);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> ut(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    UBreakIterator* bi = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status) || bi == nullptr) {
        // Without ICU data fall back to one character per scalar.
        if (bi)
            ubrk_close(bi);
        for (char32_t c : scalars(text)) {
            std::string one;
            append(one, c);
            out.push_back(std::move(one));
        }
        return out;
    }
    ubrk_setUText(bi, ut.get(), &status);
    int32_t start = ubrk_first(bi);
    // Each pair of consecutive boundaries is one character: boundaries 0, 1, 3 on "a" followed by
    // CR LF give "a" and CR LF.
    for (int32_t end = ubrk_next(bi); end != UBRK_DONE; start = end, end = ubrk_next(bi))
        out.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    ubrk_close(bi);
    return out;
}

std::size_t characterCount(std::string_view text) {
    // ASCII needs no ICU, since only CR LF joins two bytes into one character; "a\r\nb" counts 3.
    if (isAscii(text)) {
        std::size_t n = 0;
        for (std::size_t at = 0; at < text.size(); at = asciiCharacterEnd(text, at))
            ++n;
        return n;
    }
    return characters(text).size();
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    if (isAscii(text)) {
        std::size_t end = 0;
        // Stops after count characters or at the end of the text, so a count larger than the text
        // returns the whole text.
        for (std::size_t n = 0; n < count && end < text.size(); ++n)
            end = asciiCharacterEnd(text, end);
        return std::string(text.substr(0, end));
    }
    std::string out;
    std::size_t n = 0;
    for (auto& c : characters(text)) {
        // With count 2, characters 0 and 1 are appended and the loop breaks on the third.
        if (n++ == count)
            break;
        out += c;
    }
    return out;
}

std::string nfc(std::string_view input) {
    if (isAscii(input))
        return std::string(input);
    const std::string text = repair(input);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* norm = icu::Normalizer2::getNFCInstance(status);
    // Without ICU data the text is returned repaired but not normalized.
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString src = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString dst = norm->normalize(src, status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    dst.toUTF8String(out);
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Two different ASCII texts are already in NFC, so normalizing cannot make them equal.
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

namespace {

using ScalarMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps one scalar at a time with the root locale, so that no mapping depends
// on its neighbours; ASCII is mapped by `ascii`.
std::string mappedPerScalar(std::string_view input, char (*ascii)(char), ScalarMapping mapping) {
    std::string out;
    out.reserve(input.size());
    // ASCII input never reaches ICU, so the result for it does not depend on ICU data.
    if (isAscii(input)) {
        for (char c : input)
            out.push_back(ascii(c));
        return out;
    }
    for (char32_t c : scalars(input)) {
        if (c < 0x80) {
            out.push_back(ascii(static_cast<char>(c)));
            continue;
        }
        UChar source[2];
        int32_t sourceLength = 0;
        // A scalar fills one or two UTF-16 units, and scalars() never yields a surrogate or a
        // value beyond U+10FFFF, so source is large enough.
        U16_APPEND_UNSAFE(source, sourceLength, static_cast<UChar32>(c));
        UChar mapped[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = mapping(mapped, 8, source, sourceLength, "", &status);
        // When the mapping fails or is longer than the 8-unit buffer, the scalar is kept
        // unchanged.
        if (U_FAILURE(status) || length > 8) {
            append(out, c);
            continue;
        }
        for (int32_t i = 0; i < length;) {
            UChar32 scalar;
            U16_NEXT_UNSAFE(mapped, i, scalar);
            append(out, static_cast<char32_t>(scalar));
        }
    }
    return out;
}

} // namespace

std::string lowercased(std::string_view input) {
    return mappedPerScalar(
        input, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; },
        u_strToLower);
}

std::string uppercased(std::string_view input) {
    return mappedPerScalar(
        input, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; },
        u_strToUpper);
}

bool isWhiteSpace(char32_t c) {
    // Besides the non-ASCII spaces and separators listed, this takes tab through carriage return
    // (09 to 0D) and the space 20.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

bool isControl(char32_t c) {
    // Covers C0 controls, DEL and C1 controls, so tab and line feed count as controls here.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::string clip(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t kept = 0, i = 0;
    bool ok = true;
    // limit counts kept scalars, not bytes. Controls are dropped without counting, while bad bytes
    // become U+FFFD and do count: clipping "a\tbc" to 2 gives "ab".
    while (i < text.size() && kept < limit) {
        char32_t c = decodeOne(text, i, ok);
        if (isControl(c))
            continue;
        append(out, c);
        ++kept;
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    bool ok = true;
    while (i < text.size()) {
        const char32_t c = decodeOne(text, i, ok);
        // Line feed and tab are kept and every other control is dropped, carriage return included;
        // bad bytes come out as U+FFFD.
        if (c == '\n' || c == '\t' || !isControl(c))
            append(out, c);
    }
    return out;
}

} // namespace corvel::UnicodeText
