/*
 * Encodes bytes as base64 and decodes base64 back into bytes. Encoding turns each three-byte group
 * into four six-bit digits and pads the tail with "=". Decoding maps every character through a
 * 256-entry table built at compile time from the same alphabet. Any character outside the alphabet
 * therefore rejects the whole text, and that includes an "=" appearing before the padding.
 */
#include "registry/Base64.h"

#include <array>
#include <cstdint>

namespace corvel::Base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t invalid = 0xFF;

// Every byte starts out invalid, and only the 64 alphabet characters receive their index.
constexpr std::array<uint8_t, 256> makeValues() {
    std::array<uint8_t, 256> values{};
    for (auto& v : values)
        v = invalid;
    for (uint8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}
constexpr auto values = makeValues();

} // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, which are then read out as four 6-bit indices from the
        // top down.
        const uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte fills two digits (its 8 bits plus 4 zero bits), so two "=" follow. Two
    // leftover bytes fill three digits, so one "=" follows.
    if (rest == 1) {
        const uint32_t group = at(i) << 16;
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const uint32_t group = at(i) << 16 | at(i + 1) << 8;
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    // Catches any length that is not a multiple of four; after this, a non-empty text has at least
    // four characters, so text[size - 2] exists.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // At most two trailing "=" are treated as padding. A third "=" stays in the data and fails the
    // table lookup.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataLength = text.size() - padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    for (std::size_t i = 0; i < dataLength; ++i) {
        const uint8_t value = values[static_cast<unsigned char>(text[i])];
        if (value == invalid)
            return std::nullopt;
        group = group << 6 | value;
        // Every fourth digit completes 24 bits, which become three bytes; group is reset for the
        // next quad.
        if (i % 4 == 3) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
        }
    }
    // One "=" leaves 18 bits, of which the top 16 become two bytes. Two "=" leave 12 bits, of
    // which the top 8 become one byte. The low bits are dropped.
    if (padding == 1) {
        out += static_cast<char>(group >> 10);
        out += static_cast<char>((group >> 2) & 0xFF);
    } else if (padding == 2) {
        out += static_cast<char>(group >> 4);
    }
    return out;
}

} // namespace corvel::Base64
