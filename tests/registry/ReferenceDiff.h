/*
 * Produces a unified diff the slow, literal way, for checking another implementation's output.
 * referenceUnified repairs both texts, splits them into lines and returns an empty string when
 * they match line by line. Otherwise referenceScript runs Myers over the line indices and returns
 * the old lines removed and the new lines inserted. Those are walked into tagged rows, grouped
 * with c rows of context into hunks and printed with their headers.
 */
#pragma once
// A plain, unoptimised transcription of the line diff, for comparison with the
// real one: the whole trace of furthest positions kept, no prefix skipped, no
// interning, lines compared with canonicallyEqual, rows and hunks built
// literally. Slow (quadratic memory); for small inputs only.

#include "base/UnicodeText.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::test {

// Zero-based indices: removed holds lines of the old text, inserted lines of the new one.
struct ReferenceScript {
    std::set<long> removed;
    std::set<long> inserted;
};

/// Greedy forward Myers over positions 0..n-1 and 0..m-1 with `equal(x, y)`.
inline ReferenceScript referenceScript(long n, long m, const std::function<bool(long, long)>& equal) {
    std::vector<std::map<long, long>> trace; // trace[d]: the furthest positions before round d
    // Seeding diagonal 1 with 0 makes round 0 start from (0, 0) through the k == -d branch.
    std::map<long, long> v{{1, 0}};
    long x = 0, y = 0;
    for (long d = 0; d <= n + m; ++d) {
        const std::map<long, long> prev = v;
        trace.push_back(v);
        v.clear();
        for (long k = -d; k <= d; k += 2) {
            // Step down from diagonal k+1 (an insertion, x kept) at the left edge or when k+1
            // reached further; otherwise step right from k-1 (a removal, x+1).
            if (k == -d || (k != d && prev.at(k - 1) < prev.at(k + 1)))
                x = prev.at(k + 1);
            else
                x = prev.at(k - 1) + 1;
            y = x - k;
            while (x < n && y < m && equal(x, y)) {
                ++x;
                ++y;
            }
            v[k] = x;
            // x and y live outside the loops so the outer test sees the last values; the
            // unfinished round is never needed for backtracking.
            if (x >= n && y >= m)
                break;
        }
        if (x >= n && y >= m)
            break;
    }
    ReferenceScript script;
    x = n;
    y = m;
    for (long d = static_cast<long>(trace.size()) - 1; d > 0; --d) {
        const std::map<long, long>& w = trace[static_cast<std::size_t>(d)];
        const long k = x - y;
        // Replays the forward choice on the values from before round d to find the diagonal the
        // last edit came from.
        const long pk = (k == -d || (k != d && w.at(k - 1) < w.at(k + 1))) ? k + 1 : k - 1;
        const long px = w.at(pk), py = px - pk;
        while (x > px && y > py) {
            --x;
            --y;
        }
        // After sliding back along shared lines the point is (px, py+1) after a step down, so new
        // line py was inserted, or (px+1, py) after a step right, so old line px was removed.
        if (y != py)
            script.inserted.insert(py);
        else
            script.removed.insert(px);
        x = px;
        y = py;
    }
    return script;
}

inline std::vector<std::string> referenceLines(std::string text) {
    std::string replaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped; a lone CR stays in the line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        replaced += text[i];
    }
    std::vector<std::string> lines{""};
    for (char c : replaced) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    // A final line feed would leave an empty last line: "a\n\n" gives a and one empty line, and ""
    // gives no lines.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

inline std::string referenceUnified(std::string_view oldText, std::string_view newText,
                                    const std::string& oldLabel, const std::string& newLabel, long c) {
    const auto a = referenceLines(UnicodeText::repair(oldText));
    const auto b = referenceLines(UnicodeText::repair(newText));
    const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    const auto equal = [&](long x, long y) {
        return UnicodeText::canonicallyEqual(a[static_cast<std::size_t>(x)], b[static_cast<std::size_t>(y)]);
    };
    // Lines compare with canonicallyEqual, so canonically equal lines give no diff even when their
    // bytes differ.
    if (n == m) {
        bool same = true;
        for (long i = 0; i < n; ++i)
            same = same && equal(i, i);
        if (same)
            return "";
    }
    const ReferenceScript script = referenceScript(n, m, equal);

    struct Row {
        char tag;
        std::string text;
        long oldLine, newLine;
    };
    std::vector<Row> rows;
    long i = 0, j = 0;
    for (;;) {
        // Removals at the current old position come before any insertion there; oldLine and
        // newLine are the 1-based positions at that row.
        while (i < n && script.removed.count(i)) {
            rows.push_back({'-', a[static_cast<std::size_t>(i)], i + 1, j + 1});
            ++i;
        }
        if (j >= m)
            break;
        if (script.inserted.count(j)) {
            rows.push_back({'+', b[static_cast<std::size_t>(j)], i + 1, j + 1});
            ++j;
        } else if (i < n) {
            rows.push_back({' ', a[static_cast<std::size_t>(i)], i + 1, j + 1});
            ++i;
            ++j;
        } else {
            break;
        }
    }
    std::vector<long> changed;
    for (long r = 0; r < static_cast<long>(rows.size()); ++r)
        if (rows[static_cast<std::size_t>(r)].tag != ' ')
            changed.push_back(r);
    if (changed.empty())
        return "";

    const long last = static_cast<long>(rows.size()) - 1;
    std::vector<std::pair<long, long>> hunks;
    long start = std::max(changed[0] - c, 0L), end = std::min(changed[0] + c, last);
    for (std::size_t t = 1; t < changed.size(); ++t) {
        const long q = changed[t];
        // Merges when the next change's leading context touches this hunk: with c = 3, changes at
        // rows 2 and 9 share a hunk (6 >= 6), rows 2 and 10 do not (6 >= 7 fails).
        if (end + 1 >= q - c) {
            end = std::min(q + c, last);
        } else {
            hunks.emplace_back(start, end);
            start = std::max(q - c, 0L);
            end = std::min(q + c, last);
        }
    }
    hunks.emplace_back(start, end);

    std::string out = "--- " + oldLabel + "\n+++ " + newLabel + "\n";
    for (const auto& [first, lastRow] : hunks) {
        long oc = 0, nc = 0;
        for (long r = first; r <= lastRow; ++r) {
            // The old count takes context and removal rows, the new count context and insertion
            // rows.
            oc += rows[static_cast<std::size_t>(r)].tag != '+';
            nc += rows[static_cast<std::size_t>(r)].tag != '-';
        }
        const Row& f = rows[static_cast<std::size_t>(first)];
        out += "@@ -" + std::to_string(f.oldLine - (oc == 0)) + "," + std::to_string(oc) + " +" +
               std::to_string(f.newLine - (nc == 0)) + "," + std::to_string(nc) + " @@\n";
        for (long r = first; r <= lastRow; ++r)
            out += rows[static_cast<std::size_t>(r)].tag + rows[static_cast<std::size_t>(r)].text + "\n";
    }
    return out;
}

} // namespace corvel::test
