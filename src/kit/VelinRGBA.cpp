/*
 * Implements a clamped sRGB colour: every constructor clamps each component, so conversions,
 * blends and contrast all work on values in 0...1. Hex parsing strips white space and one leading
 * hash, expands three digits to six, then packs the digits into an integer whose bytes become the
 * components. Hex output and rgbValue round each component back to a byte, and contrast first
 * composites a translucent foreground over the background before comparing WCAG luminances.
 */
#include "kit/VelinRGBA.h"

#include <algorithm>
#include <cmath>

#include "base/UnicodeText.h"
#include "kit/KitDecoder.h"
#include "kit/VelinColorError.h"

namespace corvel {
namespace {

// NaN fails isfinite and gives 0; positive infinity also gives 0, not 1, because the finiteness
// check comes before the upper bound.
double unitClamp(double value) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return value > 1 ? 1 : value;
}

// Halves away from zero: 0.5 gives 128.
unsigned byteOf(double component) {
    return static_cast<unsigned>(std::round(component * 255));
}

double linearised(double component) {
    // Undoes the sRGB transfer curve, linear below 0.04045 and a 2.4 power above it; for example,
    // 0.5 gives about 0.214.
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void appendHexByte(std::string& out, unsigned byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[(byte >> 4) & 0xF];
    out += kDigits[byte & 0xF];
}

// The digits between the white space and line breaks at both ends and after
// one leading "#"; none when anything else is found.
std::optional<std::string> hexDigitsOf(std::string_view text) {
    const std::u32string scalars = UnicodeText::scalars(text);
    std::size_t begin = 0, end = scalars.size();
    while (begin < end && UnicodeText::isWhiteSpace(scalars[begin])) {
        ++begin;
    }
    while (end > begin && UnicodeText::isWhiteSpace(scalars[end - 1])) {
        --end;
    }
    if (begin < end && scalars[begin] == U'#') {
        ++begin;
    }
    std::string digits;
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t scalar = scalars[i];
        // Scalars above 0x7F are rejected before the cast to char, which could otherwise truncate
        // them into a valid digit.
        if (scalar > 0x7F || hexDigit(static_cast<char>(scalar)) < 0) {
            return std::nullopt;
        }
        digits += static_cast<char>(scalar);
    }
    if (digits.size() == 3) {
        // The short form doubles each digit, so "F0A" becomes "FF00AA".
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    }
    // After expansion only 6 or 8 digits are valid, so four digits and empty input both fail.
    if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    return digits;
}

} // namespace

VelinRGBA::VelinRGBA(double red, double green, double blue, double alpha)
    : red_(unitClamp(red)), green_(unitClamp(green)), blue_(unitClamp(blue)), alpha_(unitClamp(alpha)) {}

VelinRGBA VelinRGBA::fromRGB(uint32_t rgb, double alpha) {
    return VelinRGBA(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

VelinRGBA VelinRGBA::fromHex(std::string_view text) {
    const auto digits = hexDigitsOf(text);
    if (!digits) {
        throw VelinColorError::invalidHex(std::string(text));
    }
    uint64_t value = 0;
    for (const char digit : *digits) {
        value = value << 4 | static_cast<uint64_t>(hexDigit(digit));
    }
    const auto component = [&](int shift) { return ((value >> shift) & 0xFF) / 255.0; };
    // With eight digits alpha is the lowest byte: "FF800080" gives red 1, green 128/255, blue 0
    // and alpha 128/255; six digits give alpha 1.
    if (digits->size() == 8) {
        return VelinRGBA(component(24), component(16), component(8), component(0));
    }
    return VelinRGBA(component(16), component(8), component(0), 1);
}

const VelinRGBA& VelinRGBA::white() {
    static const VelinRGBA value(1, 1, 1, 1);
    return value;
}

const VelinRGBA& VelinRGBA::black() {
    static const VelinRGBA value(0, 0, 0, 1);
    return value;
}

uint32_t VelinRGBA::rgbValue() const {
    return byteOf(red_) << 16 | byteOf(green_) << 8 | byteOf(blue_);
}

std::string VelinRGBA::hexString() const {
    std::string text = "#";
    for (const double component : {red_, green_, blue_}) {
        appendHexByte(text, byteOf(component));
    }
    // Alpha is written only when its rounded byte is below 255, so alpha 0.999 rounds to 255 and
    // prints six digits.
    if (!isOpaque()) {
        appendHexByte(text, byteOf(alpha_));
    }
    return text;
}

bool VelinRGBA::isOpaque() const {
    return byteOf(alpha_) == 255;
}

double VelinRGBA::relativeLuminance() const {
    return 0.2126 * linearised(red_) + 0.7152 * linearised(green_) + 0.0722 * linearised(blue_);
}

VelinRGBA VelinRGBA::opacity(double alpha) const {
    return VelinRGBA(red_, green_, blue_, alpha);
}

VelinRGBA VelinRGBA::composited(const VelinRGBA& background) const {
    // Straight-alpha over with the background taken as opaque: red at alpha 0.5 over white gives
    // (1, 0.5, 0.5).
    const auto over = [&](double mine, double theirs) { return mine * alpha_ + theirs * (1 - alpha_); };
    return VelinRGBA(over(red_, background.red_), over(green_, background.green_),
                     over(blue_, background.blue_), 1);
}

VelinRGBA VelinRGBA::mixed(const VelinRGBA& other, double fraction) const {
    const double t = unitClamp(fraction);
    const auto mix = [&](double mine, double theirs) { return mine + (theirs - mine) * t; };
    return VelinRGBA(mix(red_, other.red_), mix(green_, other.green_), mix(blue_, other.blue_),
                     mix(alpha_, other.alpha_));
}

double VelinRGBA::contrastRatio(const VelinRGBA& background) const {
    // A translucent foreground is composited first, and the background's own alpha is ignored;
    // black on white gives 1.05 / 0.05 = 21.
    const VelinRGBA foreground = isOpaque() ? *this : composited(background);
    const double first = foreground.relativeLuminance();
    const double second = background.relativeLuminance();
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

JSONValue VelinRGBA::toJSON() const {
    return JSONValue(hexString());
}

VelinRGBA VelinRGBA::decode(const KitDecoder& json) {
    const std::string& text = json.string();
    try {
        return fromHex(text);
    } catch (const VelinColorError& error) {
        // The colour error is rethrown as corrupted data at this JSON location and keeps its
        // description.
        throw json.corrupted(error.description());
    }
}

} // namespace corvel
