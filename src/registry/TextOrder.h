#pragma once
// Ascending order of Unicode texts: by the scalars of their canonical (NFC)
// form, which is the byte order of NFC UTF-8 and plain byte order for ASCII.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/UnicodeText.h"

namespace corvel::TextOrder {

/// Sorts the elements by the text `key(element)` gives; equal texts keep their order.
template <class T, class Key> void stableSort(std::vector<T>& elements, Key key) {
    std::vector<std::string> keys;
    keys.reserve(elements.size());
    for (const T& element : elements)
        keys.push_back(UnicodeText::nfc(key(element)));
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<T> sorted;
    sorted.reserve(elements.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(elements[i]));
    elements.swap(sorted);
}

/// Whether text `a` comes before text `b` in this order.
inline bool less(std::string_view a, std::string_view b) {
    return UnicodeText::nfc(a) < UnicodeText::nfc(b);
}

/// Appends `element`, then sorts as `stableSort` does. When the elements are
/// in order already, the new one is only put in place: after every element
/// whose text is not greater than its own.
template <class T, class Key> void appendSorted(std::vector<T>& elements, T element, Key key) {
    const bool sorted = std::is_sorted(elements.begin(), elements.end(),
                                       [&](const T& a, const T& b) { return less(key(a), key(b)); });
    if (!sorted) {
        elements.push_back(std::move(element));
        stableSort(elements, key);
        return;
    }
    const auto place = std::upper_bound(elements.begin(), elements.end(), element,
                                        [&](const T& a, const T& b) { return less(key(a), key(b)); });
    elements.insert(place, std::move(element));
}

/// Pointers to the elements of `range`, in the order `stableSort` gives them.
template <class Range, class Key> auto sortedPointers(const Range& range, Key key) {
    using T = std::remove_cvref_t<decltype(*std::begin(range))>;
    std::vector<const T*> pointers;
    pointers.reserve(std::size(range));
    for (const T& element : range)
        pointers.push_back(&element);
    stableSort(pointers, [&](const T* element) -> decltype(auto) { return key(*element); });
    return pointers;
}

/// Sorts texts ascending.
inline void stableSort(std::vector<std::string>& texts) {
    stableSort(texts, [](const std::string& text) -> const std::string& { return text; });
}

} // namespace corvel::TextOrder
