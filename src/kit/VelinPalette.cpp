/*
 * Keeps a palette as an ordered map from colour role to colour, so lookups, the list of defined
 * roles and the written JSON all follow role order. Setting none erases a role, merging overlays
 * another palette's entries, and decoding throws at the first unknown key.
 */
#include "kit/VelinPalette.h"

#include "kit/KitDecoder.h"
#include "kit/MessageText.h"

namespace corvel {

std::optional<VelinRGBA> VelinPalette::operator[](VelinColorToken token) const {
    const auto found = storage.find(token);
    if (found == storage.end()) {
        return std::nullopt;
    }
    return found->second;
}

void VelinPalette::set(VelinColorToken token, std::optional<VelinRGBA> color) {
    if (color) {
        storage.insert_or_assign(token, *color);
    } else {
        storage.erase(token);
    }
}

std::vector<VelinColorToken> VelinPalette::definedTokens() const {
    std::vector<VelinColorToken> tokens;
    tokens.reserve(storage.size());
    for (const auto& entry : storage) {
        tokens.push_back(entry.first);
    }
    return tokens;
}

VelinPalette VelinPalette::merging(const VelinPalette& other) const {
    VelinPalette merged = *this;
    // insert_or_assign lets the other palette win each role both palettes share, while roles found
    // only here are kept unchanged.
    for (const auto& [token, color] : other.storage) {
        merged.storage.insert_or_assign(token, color);
    }
    return merged;
}

JSONValue VelinPalette::toJSON() const {
    JSONValue::Object members;
    for (const auto& [token, color] : storage) {
        members.emplace(std::string(rawValue(token)), color.toJSON());
    }
    return JSONValue(std::move(members));
}

VelinPalette VelinPalette::decode(const KitDecoder& json) {
    VelinPalette palette;
    for (const auto& [key, value] : json.object()) {
        const KitDecoder member = json.member(key, value);
        const auto token = fromRawValue<VelinColorToken>(key);
        if (!token) {
            // The key is cut to 48 characters by messageText before it enters the message, and the
            // error points at this member.
            throw member.corrupted("Unknown colour token \"" + messageText(key, 48) + "\".");
        }
        // Each colour is decoded at its own member, so a bad hex value is reported at that key.
        palette.storage.insert_or_assign(*token, VelinRGBA::decode(member));
    }
    return palette;
}

} // namespace corvel
