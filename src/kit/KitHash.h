#pragma once
// Hashing of the kit's values, consistent with their equality: a value type
// with `std::size_t hashValue() const` is hashed by it.

#include <cstddef>
#include <functional>

#include "base/HashCombine.h"

namespace corvel {

template <class T>
concept KitHashable = requires(const T& value) {
    { value.hashValue() } -> std::convertible_to<std::size_t>;
};

/// The fields mixed in order.
template <class... Fields> std::size_t hashOfFields(const Fields&... fields) {
    std::size_t seed = 0;
    (hashCombine(seed, fields), ...);
    return seed;
}

} // namespace corvel

template <corvel::KitHashable T> struct std::hash<T> {
    std::size_t operator()(const T& value) const { return value.hashValue(); }
};
