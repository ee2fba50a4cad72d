// The line diff of two texts (the input split at its first NUL; the first
// byte chooses the context). The diff, applied to the old text's lines, must
// give the new text's lines as the diff compares them: CR LF read as LF, the
// final line feed ignored, invalid UTF-8 repaired, canonically equivalent
// lines equal. Its memory and time stay bounded by the comparison's limits.

#include <charconv>

#include "FuzzSupport.h"
#include "base/UnicodeText.h"
#include "registry/LineDiff.h"

namespace {

using corvel::fuzz::require;

// The lines as the diff reads them.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines = corvel::fuzz::split(corvel::UnicodeText::repair(text), '\n');
    // Only a CR before an LF goes; the last piece has none after it.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].ends_with('\r'))
            lines[i].pop_back();
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

int64_t number(std::string_view& text) {
    int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    require(error == std::errc(), "a hunk header holds numbers");
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

void expect(std::string_view& text, std::string_view what) {
    require(text.starts_with(what), "a hunk header has its form");
    text.remove_prefix(what.size());
}

// The old lines with every hunk of the diff applied; each context and removed
// line must be the old line at its place, each header must count its hunk.
std::vector<std::string> applied(const std::string& diff, const std::vector<std::string>& old) {
    std::vector<std::string> rows = corvel::fuzz::split(diff, '\n');
    require(rows.size() >= 3 && rows.back().empty(), "a diff is whole lines");
    rows.pop_back();
    require(rows[0] == "--- a" && rows[1] == "+++ b", "a diff starts with its labels");
    std::vector<std::string> result;
    size_t at = 0; // next old line
    size_t row = 2;
    require(row < rows.size(), "a diff holds a hunk");
    while (row < rows.size()) {
        std::string_view header = rows[row++];
        expect(header, "@@ -");
        const int64_t oldStart = number(header);
        expect(header, ",");
        const int64_t oldCount = number(header);
        expect(header, " +");
        const int64_t newStart = number(header);
        expect(header, ",");
        const int64_t newCount = number(header);
        require(header == " @@", "a hunk header has its form");
        const size_t first = static_cast<size_t>(oldCount == 0 ? oldStart : oldStart - 1);
        require(first >= at && first <= old.size(), "hunks come in order inside the old text");
        result.insert(result.end(), old.begin() + static_cast<std::ptrdiff_t>(at),
                      old.begin() + static_cast<std::ptrdiff_t>(first));
        at = first;
        require(static_cast<size_t>(newCount == 0 ? newStart : newStart - 1) == result.size(),
                "a hunk starts at its place in the new text");
        int64_t oldSeen = 0, newSeen = 0;
        while (row < rows.size() && !rows[row].starts_with("@@")) {
            const std::string& line = rows[row++];
            require(!line.empty(), "a diff row has a tag");
            const std::string text = line.substr(1);
            if (line[0] == '+') {
                result.push_back(text);
                ++newSeen;
                continue;
            }
            require(line[0] == ' ' || line[0] == '-', "a diff row's tag is space, - or +");
            require(at < old.size() && old[at] == text, "context and removed rows are the old lines");
            ++at;
            ++oldSeen;
            if (line[0] == ' ') {
                result.push_back(text);
                ++newSeen;
            }
        }
        require(oldSeen == oldCount && newSeen == newCount, "a hunk header counts its rows");
    }
    result.insert(result.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.end());
    return result;
}

bool equivalent(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!corvel::UnicodeText::canonicallyEqual(a[i], b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    if (size == 0)
        return 0;
    const int context = data[0] % 8;
    const auto texts = fuzz::split(fuzz::bytesOf(data + 1, size - 1), '\0', 2);
    const std::string& oldText = texts[0];
    const std::string newText = texts.size() > 1 ? texts[1] : std::string();

    const std::string diff = LineDiff::unified(oldText, newText, "a", "b", context);
    const std::vector<std::string> oldLines = linesOf(oldText);
    const std::vector<std::string> newLines = linesOf(newText);
    if (diff.empty()) {
        require(equivalent(oldLines, newLines), "no diff only between equivalent texts");
        return 0;
    }
    require(equivalent(applied(diff, oldLines), newLines), "the diff turns the old lines into the new ones");
    return 0;
}
