/*
 * Parses strict version text into three core numbers and a list of pre-release identifiers, prints
 * a version back as text, and ranks two versions. The text constructor rejects input that is too
 * long or not ASCII. It then splits the core from the identifiers at the first dash, reads exactly
 * three dot-separated core numbers, and splits the rest at dots into non-empty alphanumeric
 * identifiers; the first failure throws invalidVersion. operator< compares the core fields and
 * then hands over to comparePrerelease, which reads identifiers that parse as signed 64-bit
 * integers by value. The hash combines the same four fields that operator== compares.
 */
#include "registry/SemanticVersion.h"

#include "base/HashCombine.h"
#include "registry/RegistryError.h"

#include <algorithm>
#include <optional>

namespace corvel {
namespace {

constexpr std::size_t maximumLength = 64;
// Nine digits cap a core number at 999999999, so coreNumber needs no overflow check.
constexpr std::size_t maximumCoreDigits = 9;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlphanumeric(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Splits at every separator, empty pieces kept.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        // For example "a..b" gives "a", "", "b", and an empty text gives one empty piece.
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

/// A core number: 1 to 9 digits, no leading zero unless it is "0".
std::optional<int64_t> coreNumber(std::string_view piece) {
    if (piece.empty() || piece.size() > maximumCoreDigits)
        return std::nullopt;
    // "07" is refused, while "0" and "70" are accepted.
    if (piece.size() > 1 && piece[0] == '0')
        return std::nullopt;
    int64_t value = 0;
    for (char c : piece) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

/// The value of an identifier that reads whole as a signed 64-bit decimal
/// integer: digits with an optional leading "+" or "-", within range.
std::optional<int64_t> numericValue(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // A negative magnitude may reach 2^63, because INT64_MIN has no positive counterpart.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // This tests magnitude * 10 + digit <= limit without overflowing. With the positive limit
        // and magnitude 922337203685477580, digit 7 gives (limit - 7) / 10 = 922337203685477580
        // and is accepted, while digit 8 gives 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<int64_t>(magnitude);
    // Negating 2^63 as int64_t would overflow, so that one magnitude maps to INT64_MIN directly.
    return magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

/// -1 when a is lower, 1 when b is lower, 0 when neither is lower.
int comparePrerelease(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const auto x = numericValue(a[i]);
        const auto y = numericValue(b[i]);
        // "01" and "1" are unequal texts with equal values, so this returns 0 for them. Two
        // numeric identifiers compare by value, so "2" is below "10".
        if (x && y)
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
        // A numeric identifier ranks below an alphanumeric one: "1" is below "a". Two alphanumeric
        // identifiers fall through to byte order.
        if (x)
            return -1;
        if (y)
            return 1;
        return a[i] < b[i] ? -1 : 1;
    }
    // With an equal common prefix, fewer identifiers rank lower: "alpha" is below "alpha.1".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

SemanticVersion::SemanticVersion(std::string_view text) {
    const auto refuse = [&] { return RegistryError::invalidVersion(std::string(text)); };
    if (text.size() > maximumLength)
        throw refuse();
    // Every byte must be ASCII; a byte of 0x80 or above rejects the whole text.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            throw refuse();

    // With no dash, substr(0, npos) keeps the whole text as the core. For "1.2.3-rc.1" the core is
    // "1.2.3" and the identifiers are "rc" and "1".
    const std::size_t dash = text.find('-');
    const std::string_view core = text.substr(0, dash);
    // Exactly three numbers: a dot after each of the first two, none after the last.
    int64_t fields[3];
    std::string_view rest = core;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if ((dot == std::string_view::npos) != (i == 2))
            throw refuse();
        const auto value = coreNumber(rest.substr(0, dot));
        if (!value)
            throw refuse();
        fields[i] = *value;
        rest = i == 2 ? std::string_view() : rest.substr(dot + 1);
    }

    std::vector<std::string> identifiers;
    if (dash != std::string_view::npos) {
        // A second dash is not alphanumeric, so "1.0.0-a-b" is refused.
        for (std::string_view piece : split(text.substr(dash + 1), '.')) {
            // A trailing dash, as in "1.2.3-", yields one empty piece and is refused.
            if (piece.empty())
                throw refuse();
            for (char c : piece)
                if (!isAlphanumeric(c))
                    throw refuse();
            identifiers.emplace_back(piece);
        }
    }
    major = fields[0];
    minor = fields[1];
    patch = fields[2];
    prerelease = std::move(identifiers);
}

std::string SemanticVersion::description() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < prerelease.size(); ++i) {
        // The first identifier follows a dash and the others follow dots.
        text += i == 0 ? '-' : '.';
        text += prerelease[i];
    }
    return text;
}

bool operator<(const SemanticVersion& a, const SemanticVersion& b) {
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    // With equal cores, a version that has identifiers ranks below one that has none: 1.0.0-rc <
    // 1.0.0. When both have none, the result is false.
    if (a.prerelease.empty() || b.prerelease.empty())
        return !a.prerelease.empty() && b.prerelease.empty();
    return comparePrerelease(a.prerelease, b.prerelease) < 0;
}

} // namespace corvel

std::size_t std::hash<corvel::SemanticVersion>::operator()(const corvel::SemanticVersion& v) const noexcept {
    // Hashes the same four fields that operator== compares, so equal versions hash alike.
    std::size_t seed = 0;
    corvel::hashCombine(seed, v.major);
    corvel::hashCombine(seed, v.minor);
    corvel::hashCombine(seed, v.patch);
    corvel::hashCombine(seed, v.prerelease);
    return seed;
}
