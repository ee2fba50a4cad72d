#pragma once
// Sorting and picking by an order that need not be a strict weak ordering,
// such as semantic-version precedence ("01" and "1" are incomparable, and
// incomparability is not transitive). The standard algorithms and containers
// have undefined behaviour with such a comparator; these two only ever ask
// whether a later element is lower than an earlier one, and otherwise keep the
// given order.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace corvel::PrecedenceOrder {

/// Stable bottom-up merge sort. `lower(a, b)` is true when `a` must come
/// before `b`; it is only asked with `a` taken from later in the list than
/// `b`, and an element passes an earlier one only when it is lower.
template <class T, class Lower = std::less<>> void sort(std::vector<T>& items, Lower lower = {}) {
    const std::size_t count = items.size();
    if (count < 2)
        return;
    std::vector<T> merged;
    merged.reserve(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        merged.clear();
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(middle + width, count);
            std::size_t left = start, right = middle;
            while (left < middle && right < end) {
                if (lower(std::as_const(items[right]), std::as_const(items[left])))
                    merged.push_back(std::move(items[right++]));
                else
                    merged.push_back(std::move(items[left++]));
            }
            while (left < middle)
                merged.push_back(std::move(items[left++]));
            while (right < end)
                merged.push_back(std::move(items[right++]));
        }
        items.swap(merged);
    }
}

/// The highest element: a later element replaces the one held only when the
/// held one is lower, so the first of equal elements wins. `last` when empty.
template <class Iterator, class Lower = std::less<>>
Iterator highest(Iterator first, Iterator last, Lower lower = {}) {
    Iterator best = first;
    if (first == last)
        return best;
    for (++first; first != last; ++first)
        if (lower(*best, *first))
            best = first;
    return best;
}

} // namespace corvel::PrecedenceOrder
