#include "registry/EditScript.h"

#include <algorithm>

namespace corvel {
namespace {

// Furthest old position reached on each diagonal of one distance d: entry j
// belongs to diagonal k = 2j - d.
using Row = std::vector<int32_t>;

struct KeptRow {
    int32_t d;
    Row row;
};

class Search {
public:
    Search(const int32_t* a, int32_t n, const int32_t* b, int32_t m) : a_(a), b_(b), n_(n), m_(m) {}

    // Computes row d from row d - 1 (ignored for d == 0). Stops at the first
    // diagonal that reaches the end of both sequences and returns its entry
    // index in `end`, else -1. Returns the work done.
    int64_t round(const Row& prev, Row& cur, int32_t d, int32_t& end) const {
        cur.resize(static_cast<std::size_t>(d) + 1);
        int64_t work = int64_t{d} + 1;
        end = -1;
        for (int32_t j = 0; j <= d; ++j) {
            const int32_t k = 2 * j - d;
            int32_t x;
            if (j == 0)
                x = d == 0 ? 0 : prev[0];
            else if (j == d)
                x = prev[j - 1] + 1;
            else
                x = prev[j - 1] < prev[j] ? prev[j] : prev[j - 1] + 1;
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

EditScript EditScript::greedy(std::span<const int32_t> old, std::span<const int32_t> new_, const EditLimits& limits) {
    // The distance-0 path follows the common prefix, and every later choice is
    // the same when all positions are shifted by it: dropping it is exact.
    // (Dropping the common suffix is not: it changes the tie-breaks.)
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < new_.size() && old[prefix] == new_[prefix]) ++prefix;
    const std::size_t restOld = old.size() - prefix, restNew = new_.size() - prefix;

    const auto giveUp = [&] {
        std::size_t suffix = 0;
        while (suffix < restOld && suffix < restNew && old[old.size() - 1 - suffix] == new_[new_.size() - 1 - suffix])
            ++suffix;
        return replaceMiddle(old.size(), new_.size(), prefix, suffix);
    };
    // Positions grow up to old + new + distance; keep them far from overflow.
    constexpr std::size_t kMaxElements = std::size_t{1} << 29;
    if (restOld + restNew > kMaxElements) return giveUp();

    const auto n = static_cast<int32_t>(restOld), m = static_cast<int32_t>(restNew);
    const Search search(old.data() + prefix, n, new_.data() + prefix, m);

    std::vector<KeptRow> kept;
    std::size_t keptTotal = 0;
    int32_t stride = 1;
    Row prev, cur;
    int64_t work = 0;
    int32_t distance = 0, end = -1;
    for (int32_t d = 0;; ++d) {
        work += search.round(prev, cur, d, end);
        if (end >= 0) {
            distance = d;
            break;
        }
        if (work > limits.steps) return giveUp();
        if (d % stride == 0) {
            kept.push_back(KeptRow{d, cur});
            keptTotal += cur.size();
            while (keptTotal > limits.keptEntries && kept.size() > 1) {
                stride *= 2;
                std::erase_if(kept, [&](const KeptRow& r) { return r.d % stride != 0; });
                keptTotal = 0;
                for (const KeptRow& r : kept) keptTotal += r.row.size();
            }
        }
        std::swap(prev, cur);
    }
    prev = Row();
    cur = Row();

    EditScript script;
    script.removed.assign(old.size(), false);
    script.inserted.assign(new_.size(), false);

    // Walk back from the end, one block of rows at a time: the kept row c and
    // the recomputed rows c + 1 .. d - 1.
    std::vector<Row> block;
    std::vector<const Row*> rows;
    int32_t k = 2 * end - distance;
    int32_t d = distance;
    while (d > 0) {
        const KeptRow& base = kept[static_cast<std::size_t>((d - 1) / stride)];
        const int32_t c = base.d;
        block.resize(static_cast<std::size_t>(d - c));
        rows.assign(static_cast<std::size_t>(d - c), nullptr);
        rows[0] = &base.row;
        for (int32_t t = c + 1; t < d; ++t) {
            int32_t unused = -1;
            const std::size_t at = static_cast<std::size_t>(t - c);
            search.round(*rows[at - 1], block[at], t, unused);
            rows[at] = &block[at];
        }
        for (; d > c; --d) {
            const Row& row = *rows[static_cast<std::size_t>(d - 1 - c)];
            const auto plus = static_cast<std::size_t>((k + d) / 2);  // entry of k + 1 in row d - 1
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
