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
// while they fit in `EditLimits::keptEntries`; past that it keeps only every
// stride-th row (the stride a power of two near the square root of d / 2) and
// the walk back recomputes the rows between two kept ones block by block.
// Memory is then about 3 * d^1.5 entries of 4 bytes, and the work at most
// twice that of the search.
//
// Work is bounded too: a search that needs more than `EditLimits::steps`
// units gives up and returns a script that is well formed but not minimal:
// the common prefix and suffix are kept, everything between them is removed
// from the old sequence and inserted from the new one (`exact` is false).
// With the default limits the script stays exact up to an edit distance of
// about 16,000 (less when long runs of equal elements must be followed), and
// always when the two sequences have no element in common after their
// common prefix.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvel {

struct EditLimits {
    /// Work allowed for the search: one unit per diagonal visited and one per
    /// pair of equal elements followed.
    int64_t steps = int64_t{1} << 27;
    /// Row entries (4 bytes each) always kept for the walk back: searches up
    /// to a distance of about 700 recompute nothing.
    std::size_t keptEntries = std::size_t{1} << 18;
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
