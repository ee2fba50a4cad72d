#include "kit/VelinComponentCatalog.h"

#include <cstddef>

#include "base/UnicodeText.h"
#include "kit/CharacterCase.h"

namespace corvel {
namespace {

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

/// The identifier rule over any sequence of characters, given how to tell
/// their case and how to write one in lower case.
template <class Characters, class IsUpper, class IsLower, class AppendLower>
std::string hyphenated(const Characters& characters, IsUpper isUpper, IsLower isLower,
                       AppendLower appendLower) {
    std::string result;
    const std::size_t count = characters.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& current = characters[i];
        if (i > 0 && isUpper(current)) {
            const auto& previous = characters[i - 1];
            if (isLower(previous) || (isUpper(previous) && i + 1 < count && isLower(characters[i + 1])))
                result.push_back('-');
        }
        appendLower(result, current);
    }
    return result;
}

} // namespace

const VelinComponentInfo* VelinComponentCatalog::component(std::string_view id) {
    for (const auto& entry : all())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

std::vector<VelinComponentInfo> VelinComponentCatalog::components(VelinComponentCategory category) {
    std::vector<VelinComponentInfo> result;
    for (const auto& entry : all())
        if (entry.category == category)
            result.push_back(entry);
    return result;
}

std::string VelinComponentCatalog::identifier(std::string_view name) {
    if (isAscii(name)) {
        // Every ASCII character is its own user-perceived character as far as
        // case goes (a CR LF pair is one, but neither half is cased).
        return hyphenated(
            name, [](char c) { return c >= 'A' && c <= 'Z'; }, [](char c) { return c >= 'a' && c <= 'z'; },
            [](std::string& out, char c) {
                out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            });
    }
    return hyphenated(
        UnicodeText::characters(name), [](const std::string& c) { return CharacterCase::isUppercase(c); },
        [](const std::string& c) { return CharacterCase::isLowercase(c); },
        [](std::string& out, const std::string& c) { out += UnicodeText::lowercased(c); });
}

} // namespace corvel
