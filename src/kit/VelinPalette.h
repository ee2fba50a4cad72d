#pragma once
// A sparse map from colour roles to colours; an absent role means no colour
// was chosen for it.

#include <map>
#include <optional>
#include <vector>

#include "base/JSONValue.h"
#include "kit/KitHash.h"
#include "kit/VelinColorToken.h"
#include "kit/VelinRGBA.h"

namespace corvel {

class KitDecoder;

struct VelinPalette {
    /// In role order, which is the order of `definedTokens` and of writing.
    std::map<VelinColorToken, VelinRGBA> storage;

    VelinPalette() = default;
    explicit VelinPalette(std::map<VelinColorToken, VelinRGBA> storage) : storage(std::move(storage)) {}

    /// The colour of the role, if any.
    std::optional<VelinRGBA> operator[](VelinColorToken token) const;
    /// Stores the colour for the role; none removes the role.
    void set(VelinColorToken token, std::optional<VelinRGBA> color);

    std::vector<VelinColorToken> definedTokens() const;
    bool isEmpty() const { return storage.empty(); }
    /// Every entry of this palette, then of `other`, whose colours win.
    VelinPalette merging(const VelinPalette& other) const;

    /// One member per present role, named by its raw value.
    JSONValue toJSON() const;
    /// Every key must be a role ("Unknown colour token \"<key>\"." otherwise,
    /// the key cut to 48 user-perceived characters).
    static VelinPalette decode(const KitDecoder& json);

    friend bool operator==(const VelinPalette&, const VelinPalette&) = default;
    std::size_t hashValue() const {
        std::size_t seed = storage.size();
        for (const auto& [token, color] : storage) {
            hashCombine(seed, token);
            hashCombine(seed, color);
        }
        return seed;
    }
};

} // namespace corvel
