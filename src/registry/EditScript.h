#pragma once
// The shortest edit script between two sequences of keys (equal keys mean
// equal elements), found by the greedy forward search of E. W. Myers (1986):
// for each distance d and each diagonal k from -d to d, the path on k is
// extended from k + 1 (an insertion) when k == -d, or when k != d and the
// furthest old position on k - 1 is smaller than that on k + 1; otherwise
// from k - 1 (a removal). The walk back repeats the same choices, so the
// script is exactly the one this search defines, not just any shortest one.
//
// Memory stays bounded: the search keeps every row of furthest positions
// while they fit in `EditLimits::keptEntries`, and beyond that only every
// 2^j-th row, recomputing the rows in between block by block during the walk
// back (at most about twice the work of the search).
//
// Work is bounded too: a search that needs more than `EditLimits::steps`
// units gives up and returns a script that is well formed but not minimal:
// the common prefix and suffix are kept, everything between them is removed
// from the old sequence and inserted from the new one (`exact` is false).
// With the default limits every pair whose edit distance is below about
// 23,000 (about 16,000 when both sides are long) stays exact.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvel {

struct EditLimits {
    /// Work allowed for the search: one unit per diagonal visited and one per
    /// pair of equal elements followed.
    int64_t steps = int64_t{1} << 28;
    /// Row entries (4 bytes each) kept for the walk back.
    std::size_t keptEntries = std::size_t{1} << 23;
};

struct EditScript {
    /// One flag per old element: removed.
    std::vector<bool> removed;
    /// One flag per new element: inserted.
    std::vector<bool> inserted;
    /// False when the search gave up and the middle was replaced whole.
    bool exact = true;

    static EditScript greedy(std::span<const int32_t> old, std::span<const int32_t> new_,
                             const EditLimits& limits = {});
};

} // namespace corvel
