#include "registry/EditScript.h"

#include <algorithm>
#include <cstring>

namespace corvel {
namespace {

// Row d of the search holds the furthest old position reached on each
// diagonal k = -d, -d + 2, ..., d, at entry j = (k + d) / 2: d + 1 entries.
class Search {
  public:
    Search(const int32_t* a, int32_t n, const int32_t* b, int32_t m) : a_(a), b_(b), n_(n), m_(m) {}

    // Computes row d into `cur` from row d - 1 in `prev` (unused for d == 0).
    // Stops at the first diagonal that reaches the end of both sequences and
    // returns its entry in `end`, else -1. Returns the work done.
    int64_t round(const int32_t* prev, int32_t* cur, int32_t d, int32_t& end) const {
        int64_t work = int64_t{d} + 1;
        end = -1;
        for (int32_t j = 0; j <= d; ++j) {
            const int32_t k = 2 * j - d;
            int32_t x;
            if (j == 0)
                x = d == 0 ? 0 : prev[0];
            else if (j == d)
                x = prev[j - 1] + 1;
            else // from k + 1 when prev[j - 1] < prev[j], else from k - 1
                x = std::max(prev[j], prev[j - 1] + 1);
            int32_t y = x - k;
            const int32_t start = x;
            while (x < n_ && y < m_ && a_[x] == b_[y]) {
                ++x;
                ++y;
            }
            work += x - start;
            cur[j] = x;
            if (x >= n_ && y >= m_) {
                end = j;
                return work;
            }
        }
        return work;
    }

  private:
    const int32_t* a_;
    const int32_t* b_;
    int32_t n_, m_;
};

// Rows stored one after another in one buffer, so that thinning them out
// moves data instead of freeing and allocating memory.
class RowStore {
  public:
    void clear() {
        data_.clear();
        starts_.clear();
    }
    void append(int32_t d, const int32_t* row) {
        starts_.push_back({d, data_.size()});
        data_.insert(data_.end(), row, row + d + 1);
    }
    std::size_t entries() const { return data_.size(); }
    std::size_t rows() const { return starts_.size(); }
    int32_t distance(std::size_t index) const { return starts_[index].d; }
    const int32_t* row(std::size_t index) const { return data_.data() + starts_[index].offset; }
    int32_t* appendSpace(int32_t d) {
        starts_.push_back({d, data_.size()});
        data_.resize(data_.size() + static_cast<std::size_t>(d) + 1);
        return data_.data() + starts_.back().offset;
    }

    // Keeps only the rows whose distance is a multiple of `stride`.
    void keepMultiplesOf(int32_t stride) {
        std::size_t to = 0, kept = 0;
        for (const Start& start : starts_) {
            if (start.d % stride != 0)
                continue;
            const std::size_t size = static_cast<std::size_t>(start.d) + 1;
            std::memmove(data_.data() + to, data_.data() + start.offset, size * sizeof(int32_t));
            starts_[kept++] = {start.d, to};
            to += size;
        }
        starts_.resize(kept);
        data_.resize(to);
    }

  private:
    struct Start {
        int32_t d;
        std::size_t offset;
    };
    std::vector<int32_t> data_;
    std::vector<Start> starts_;
};

EditScript replaceMiddle(std::size_t n, std::size_t m, std::size_t prefix, std::size_t suffix) {
    EditScript script;
    script.removed.assign(n, false);
    script.inserted.assign(m, false);
    std::fill(script.removed.begin() + static_cast<std::ptrdiff_t>(prefix),
              script.removed.end() - static_cast<std::ptrdiff_t>(suffix), true);
    std::fill(script.inserted.begin() + static_cast<std::ptrdiff_t>(prefix),
              script.inserted.end() - static_cast<std::ptrdiff_t>(suffix), true);
    script.exact = false;
    return script;
}

} // namespace

EditScript EditScript::greedy(std::span<const int32_t> old, std::span<const int32_t> new_,
                              const EditLimits& limits) {
    // The distance-0 path follows the common prefix, and every later choice is
    // the same when all positions are shifted by it: dropping it is exact.
    // (Dropping the common suffix is not: it changes the tie-breaks.)
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < new_.size() && old[prefix] == new_[prefix])
        ++prefix;
    const std::size_t restOld = old.size() - prefix, restNew = new_.size() - prefix;

    const auto giveUp = [&] {
        std::size_t suffix = 0;
        while (suffix < restOld && suffix < restNew &&
               old[old.size() - 1 - suffix] == new_[new_.size() - 1 - suffix])
            ++suffix;
        return replaceMiddle(old.size(), new_.size(), prefix, suffix);
    };
    // Positions grow up to old + new + distance; keep them far from overflow.
    constexpr std::size_t kMaxElements = std::size_t{1} << 29;
    if (restOld + restNew > kMaxElements)
        return giveUp();

    // Without a single equal pair every path removes all and inserts all.
    std::vector<int32_t> sortedOld(old.begin() + static_cast<std::ptrdiff_t>(prefix), old.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    const bool shared =
        std::any_of(new_.begin() + static_cast<std::ptrdiff_t>(prefix), new_.end(),
                    [&](int32_t key) { return std::binary_search(sortedOld.begin(), sortedOld.end(), key); });
    sortedOld = {};
    if (!shared) {
        EditScript script = replaceMiddle(old.size(), new_.size(), prefix, 0);
        script.exact = true;
        return script;
    }

    const auto n = static_cast<int32_t>(restOld), m = static_cast<int32_t>(restNew);
    const Search search(old.data() + prefix, n, new_.data() + prefix, m);

    // Forward search. Rows are kept while they fit in `keptEntries`; past
    // that only every stride-th row, the stride doubling whenever the kept
    // rows outgrow stride * (d + 1) entries. That keeps both the kept rows and
    // one block of rows between two of them near stride * d, with the stride
    // near the square root of d / 2.
    RowStore kept;
    int32_t stride = 1;
    std::vector<int32_t> prev, cur;
    int64_t work = 0;
    int32_t distance = 0, end = -1;
    for (int32_t d = 0;; ++d) {
        cur.resize(static_cast<std::size_t>(d) + 1);
        work += search.round(prev.data(), cur.data(), d, end);
        if (end >= 0) {
            distance = d;
            break;
        }
        if (work > limits.steps)
            return giveUp();
        if (d % stride == 0) {
            kept.append(d, cur.data());
            const auto bound = [&] {
                return std::max(limits.keptEntries,
                                static_cast<std::size_t>(stride) * (static_cast<std::size_t>(d) + 1));
            };
            while (kept.entries() > bound() && kept.rows() > 1) {
                stride *= 2;
                kept.keepMultiplesOf(stride);
            }
        }
        std::swap(prev, cur);
    }
    prev = {};
    cur = {};

    EditScript script;
    script.removed.assign(old.size(), false);
    script.inserted.assign(new_.size(), false);

    // Walk back from the end, one block at a time: the kept row c and the
    // rows c + 1 .. d - 1 recomputed from it.
    RowStore block;
    std::vector<const int32_t*> rows;
    int32_t k = 2 * end - distance;
    int32_t d = distance;
    while (d > 0) {
        const std::size_t base = static_cast<std::size_t>((d - 1) / stride);
        const int32_t c = kept.distance(base);
        rows.assign(1, kept.row(base));
        block.clear();
        for (int32_t t = c + 1; t < d; ++t) {
            int32_t unused = -1;
            int32_t* row = block.appendSpace(t);
            search.round(block.rows() == 1 ? kept.row(base) : block.row(block.rows() - 2), row, t, unused);
        }
        for (std::size_t r = 0; r < block.rows(); ++r)
            rows.push_back(block.row(r));
        for (; d > c; --d) {
            const int32_t* row = rows[static_cast<std::size_t>(d - 1 - c)];
            const auto plus = static_cast<std::size_t>((k + d) / 2); // entry of k + 1 in row d - 1
            const bool down = k == -d || (k != d && row[plus - 1] < row[plus]);
            if (down) {
                const int32_t y = row[plus] - (k + 1);
                script.inserted[prefix + static_cast<std::size_t>(y)] = true;
                ++k;
            } else {
                const int32_t x = row[plus - 1];
                script.removed[prefix + static_cast<std::size_t>(x)] = true;
                --k;
            }
        }
    }
    return script;
}

} // namespace corvel
