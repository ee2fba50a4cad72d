#pragma once
// Combining the hashes of a record's fields into one value, for records that
// are hashed consistently with their field-by-field equality.

#include <cstddef>
#include <functional>
#include <vector>

namespace corvel {

/// Mixes the hash of `value` into `seed`.
template <class T> void hashCombine(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// Mixes the length of `values`, then each element in order, into `seed`.
template <class T> void hashCombine(std::size_t& seed, const std::vector<T>& values) {
    hashCombine(seed, values.size());
    for (const T& value : values)
        hashCombine(seed, value);
}

} // namespace corvel
