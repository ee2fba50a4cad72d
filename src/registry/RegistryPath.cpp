#include "registry/RegistryPath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "base/UnicodeText.h"
#include "registry/RegistryError.h"

namespace corvel::RegistryPath {
namespace {

// What each byte means to the rules. A byte below 0x80 is always a scalar of its
// own, even in ill-formed UTF-8, and every other byte belongs to a scalar of
// U+0080 or above (or to U+FFFD): so the backslash, control-character and colon
// rules, and the alphabet of a component, which is all ASCII, hold byte by byte.
enum ByteClass : uint8_t { backslash = 1, control = 2, colon = 4, nonAscii = 8, allowedInComponent = 16 };

constexpr std::array<uint8_t, 256> byteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        if (c == '\\')
            bits |= backslash;
        if (c < 0x20 || c == 0x7F)
            bits |= control;
        if (c == ':')
            bits |= colon;
        if (c >= 0x80)
            bits |= nonAscii;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
            c == '-' || c == '_' || c == '.' || c == ' ')
            bits |= allowedInComponent;
        classes[static_cast<std::size_t>(c)] = bits;
    }
    return classes;
}();

uint8_t classOf(char c) {
    return byteClasses[static_cast<unsigned char>(c)];
}

// The user-perceived characters of ASCII text: every byte is one, except CR LF,
// which only matters after the control-character rule has already refused it.
class AsciiCharacters {
  public:
    explicit AsciiCharacters(std::string_view text) : text_(text) {}
    std::size_t size() const { return text_.size(); }
    std::string_view operator[](std::size_t i) const { return std::string_view(text_.data() + i, 1); }

  private:
    std::string_view text_;
};

// The user-perceived characters of any text, by segmentation.
class SegmentedCharacters {
  public:
    explicit SegmentedCharacters(std::string_view text) : owned_(UnicodeText::characters(text)) {
        views_.assign(owned_.begin(), owned_.end());
    }
    std::size_t size() const { return views_.size(); }
    std::string_view operator[](std::size_t i) const { return views_[i]; }

  private:
    std::vector<std::string> owned_;
    std::vector<std::string_view> views_;
};

// Whether the character is the one ASCII character `c`.
bool is(std::string_view character, char c) {
    return character.size() == 1 && character[0] == c;
}

bool isAllowedInComponent(std::string_view character) {
    for (const char c : character)
        if ((classOf(c) & allowedInComponent) == 0)
            return false;
    return true;
}

// The reason characters [begin, end) break a component rule, or null.
template <class Characters>
const char* componentFailure(const Characters& all, std::size_t begin, std::size_t end) {
    if (begin == end)
        return "it has an empty component";
    const std::string_view front = all[begin], back = all[end - 1];
    if (end - begin == 1 && is(front, '.'))
        return "it contains \".\"";
    if (end - begin == 2 && is(front, '.') && is(back, '.'))
        return "it contains \"..\"";
    if (is(front, '.'))
        return "a component starts with a dot";
    if (is(back, '.') || is(back, ' ') || is(front, ' '))
        return "a component starts or ends with a space or dot";
    for (std::size_t i = begin; i < end; ++i)
        if (!isAllowedInComponent(all[i]))
            return "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    return nullptr;
}

// The reason of the first rule from the absolute one on that the path breaks,
// or empty; `classes` holds the classes of all its bytes.
template <class Characters> std::string failure(const Characters& all, uint8_t classes) {
    if (is(all[0], '/') || is(all[0], '~'))
        return "it is absolute";
    if ((classes & backslash) != 0)
        return "it contains a backslash";
    if ((classes & control) != 0)
        return "it contains a control character";
    if ((classes & colon) != 0)
        return "it contains a colon";

    // One walk counts the levels and finds the first component that fails;
    // the level rule is reported before it.
    std::size_t levels = 1, begin = 0;
    const char* firstComponentFailure = nullptr;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !is(all[i], '/'))
            continue;
        if (firstComponentFailure == nullptr)
            firstComponentFailure = componentFailure(all, begin, i);
        if (i < all.size())
            ++levels;
        begin = i + 1;
    }
    if (levels > maximumDepth)
        return "it is nested more than " + std::to_string(maximumDepth) + " levels";
    return firstComponentFailure == nullptr ? std::string() : firstComponentFailure;
}

// The reason of the first rule the path breaks, or empty.
std::string failure(std::string_view path) {
    if (path.empty())
        return "it is empty";
    if (path.size() > maximumLength)
        return "it is longer than " + std::to_string(maximumLength) + " bytes";
    uint8_t classes = 0;
    for (const char c : path)
        classes |= classOf(c);
    if ((classes & nonAscii) != 0)
        return failure(SegmentedCharacters(path), classes);
    return failure(AsciiCharacters(path), classes);
}

} // namespace

bool isValidIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 64)
        return false;
    if (text.front() == '-' || text.back() == '-')
        return false;
    if (text.find("--") != std::string_view::npos)
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

void validateIdentifier(std::string_view text) {
    if (!isValidIdentifier(text))
        throw RegistryError::invalidIdentifier(std::string(text));
}

void validate(std::string_view path) {
    auto reason = failure(path);
    if (!reason.empty())
        throw RegistryError::unsafePath(std::string(path), std::move(reason));
}

void validateSet(const std::vector<std::string>& paths) {
    std::map<std::string, const std::string*> byKey;
    for (const auto& path : paths) {
        validate(path);
        const auto [earlier, inserted] = byKey.emplace(collisionKey(path), &path);
        if (!inserted)
            throw RegistryError::pathCollision(*earlier->second, path);
    }
    for (const auto& path : paths) {
        const auto parts = components(path);
        std::string run;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (i > 0)
                run += '/';
            run += parts[i];
            const auto file = byKey.find(collisionKey(run));
            if (file != byKey.end())
                throw RegistryError::pathCollision(*file->second, path);
        }
    }
}

std::string collisionKey(std::string_view path) {
    return UnicodeText::lowercased(path);
}

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace corvel::RegistryPath
