/*
 * Removes lines that only import one of the given modules. It walks the source line by line, tests
 * each line against an anchored pattern, and joins the kept lines again with line feeds.
 */
#include "registry/SourceTransform.h"
#include "registry/RegexPattern.h"

namespace corvel::SourceTransform {
namespace {

// A whole line that is only an import: group 1 is the module.
const RegexPattern& importOnlyLine() {
    static const RegexPattern pattern(
        R"re([ \t]*(?:@_exported\s+)?import\s+([A-Za-z_][A-Za-z0-9_]*)[ \t]*\r?)re",
        RegexPattern::Anchoring::wholeSubject);
    return pattern;
}

} // namespace

std::string forSourceMode(std::string_view source, const std::set<std::string>& moduleNames) {
    std::string out;
    out.reserve(source.size());
    // One search is reused and restarted on each line.
    RegexSearch search(importOnlyLine(), {});
    bool first = true;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = source.find('\n', start);
        const std::string_view line = source.substr(start, end == std::string_view::npos ? end : end - start);
        search.restart(line);
        // The module must be in the set exactly. "import Foo\r" is dropped when Foo is listed, and
        // a line whose search fails is kept.
        const bool dropped = search.next() && moduleNames.count(std::string(search.group(1))) > 0;
        if (!dropped) {
            // Each kept line except the first gets a line feed before it. "a\n" therefore comes
            // out as "a\n", through its empty last line, and "a\nimport Foo" comes out as "a".
            if (!first)
                out.push_back('\n');
            out.append(line);
            first = false;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

} // namespace corvel::SourceTransform
