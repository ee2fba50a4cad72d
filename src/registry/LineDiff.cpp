/*
 * Builds a unified diff of two texts. Each text is made valid UTF-8 and split into lines, and each
 * line gets a number shared by canonically equivalent lines. EditScript::greedy then compares the
 * two number lists. buildRows turns the script into one row per shown line, buildHunks groups
 * changed rows with their context, and writeHunk prints each group under its header. The line
 * views point into the inputs or into the repaired copies, so those must live until the output is
 * written.
 */
#include "registry/LineDiff.h"

#include "base/UnicodeText.h"
#include "registry/EditScript.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace corvel::LineDiff {
namespace {

// The text itself when it is valid UTF-8, else its repair kept in `storage`.
std::string_view validText(std::string_view text, std::string& storage) {
    if (UnicodeText::isValid(text))
        return text;
    storage = UnicodeText::repair(text);
    return storage;
}

// Every CR LF counts as LF; the text is split at every LF and one final empty
// piece is dropped. A CR not directly before an LF stays in its line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    // The loop always pushes at least one piece, so back() exists. "a\n" splits into "a" and ""
    // and keeps "a"; "a\n\n" keeps "a" and ""; the empty text gives no lines.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// Gives canonically equivalent lines the same number.
class LineKeys {
  public:
    explicit LineKeys(std::size_t lines) { ids_.reserve(lines); }

    std::vector<int32_t> keys(const std::vector<std::string_view>& lines) {
        std::vector<int32_t> out;
        out.reserve(lines.size());
        for (std::string_view line : lines) {
            const auto [it, fresh] =
                ids_.try_emplace(UnicodeText::nfc(line), static_cast<int32_t>(ids_.size()));
            out.push_back(it->second);
        }
        return out;
    }

  private:
    std::unordered_map<std::string, int32_t> ids_;
};

struct Row {
    char tag;
    int32_t oldIndex; // 0-based position in the old lines when the row was made
    int32_t newIndex; // the same in the new lines
};

// Walks old and new lines together. Removed old lines are drained before each insertion or common
// line, so at any place '-' rows come before '+' rows. A new line not flagged as inserted is a
// common row that advances both indexes.
std::vector<Row> buildRows(const EditScript& script) {
    const auto n = static_cast<int32_t>(script.removed.size());
    const auto m = static_cast<int32_t>(script.inserted.size());
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(n) + static_cast<std::size_t>(m));
    int32_t i = 0, j = 0;
    for (;;) {
        while (i < n && script.removed[static_cast<std::size_t>(i)]) {
            rows.push_back({'-', i, j});
            ++i;
        }
        if (j == m)
            break;
        if (script.inserted[static_cast<std::size_t>(j)]) {
            rows.push_back({'+', i, j});
            ++j;
        } else if (i < n) {
            rows.push_back({' ', i, j});
            ++i;
            ++j;
        } else {
            break;
        }
    }
    return rows;
}

struct Hunk {
    int64_t first, last;
};

std::vector<Hunk> buildHunks(const std::vector<Row>& rows, int64_t context) {
    std::vector<Hunk> hunks;
    const auto lastRow = static_cast<int64_t>(rows.size()) - 1;
    bool open = false;
    Hunk current{0, 0};
    for (int64_t q = 0; q <= lastRow; ++q) {
        if (rows[static_cast<std::size_t>(q)].tag == ' ')
            continue;
        // A change joins the open hunk when its leading context touches or overlaps it. With
        // context 3 and a hunk ending at row 5, a change at row 9 gives 6 >= 6 and extends the
        // hunk to row 12; one at row 10 starts a new hunk.
        if (open && current.last + 1 >= q - context) {
            current.last = std::min(q + context, lastRow);
            continue;
        }
        if (open)
            hunks.push_back(current);
        current = {std::max<int64_t>(q - context, 0), std::min(q + context, lastRow)};
        open = true;
    }
    if (open)
        hunks.push_back(current);
    return hunks;
}

void writeHunk(std::string& out, const std::vector<Row>& rows, Hunk hunk,
               const std::vector<std::string_view>& oldLines, const std::vector<std::string_view>& newLines) {
    int64_t oldCount = 0, newCount = 0;
    for (int64_t r = hunk.first; r <= hunk.last; ++r) {
        const char tag = rows[static_cast<std::size_t>(r)].tag;
        if (tag != '+')
            ++oldCount;
        if (tag != '-')
            ++newCount;
    }
    const Row& head = rows[static_cast<std::size_t>(hunk.first)];
    // Starts are 1-based, but a side with no lines in the hunk names the line before it, so an
    // insertion into an empty old text gives "-0,0".
    const int64_t oldStart = head.oldIndex + 1 - (oldCount == 0 ? 1 : 0);
    const int64_t newStart = head.newIndex + 1 - (newCount == 0 ? 1 : 0);
    out += "@@ -" + std::to_string(oldStart) + "," + std::to_string(oldCount) + " +" +
           std::to_string(newStart) + "," + std::to_string(newCount) + " @@\n";
    for (int64_t r = hunk.first; r <= hunk.last; ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        out += row.tag;
        // Context rows print the old line, which may differ in bytes from the new line it was
        // matched with.
        out += row.tag == '+' ? newLines[static_cast<std::size_t>(row.newIndex)]
                              : oldLines[static_cast<std::size_t>(row.oldIndex)];
        out += '\n';
    }
}

} // namespace

std::string unified(std::string_view old, std::string_view new_, std::string_view oldLabel,
                    std::string_view newLabel, int context) {
    // The repaired copies are held here so that the line views built from them stay valid through
    // writeHunk.
    std::string oldRepaired, newRepaired;
    const std::vector<std::string_view> oldLines = splitLines(validText(old, oldRepaired));
    const std::vector<std::string_view> newLines = splitLines(validText(new_, newRepaired));

    // One numbering serves both texts, so equal numbers mean equivalent lines across them.
    LineKeys keys(oldLines.size() + newLines.size());
    const std::vector<int32_t> oldKeys = keys.keys(oldLines);
    const std::vector<int32_t> newKeys = keys.keys(newLines);
    // Texts that differ only by CR LF versus LF, or by canonically equivalent spellings, give no
    // diff.
    if (oldKeys == newKeys)
        return {};

    const std::vector<Row> rows = buildRows(EditScript::greedy(oldKeys, newKeys));
    const std::vector<Hunk> hunks = buildHunks(rows, std::max(context, 0));
    if (hunks.empty())
        return {};

    std::string out = "--- ";
    out += oldLabel;
    out += "\n+++ ";
    out += newLabel;
    out += '\n';
    for (const Hunk& hunk : hunks)
        writeHunk(out, rows, hunk, oldLines, newLines);
    return out;
}

} // namespace corvel::LineDiff
