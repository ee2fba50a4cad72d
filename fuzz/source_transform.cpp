// The source-mode rewrite: the output is the input's lines with some left
// out, in order, and each line left out is an import of one of the modules.

#include "FuzzSupport.h"
#include "registry/SourceTransform.h"

namespace {

// Trailing carriage returns, spaces and tabs are trimmed, then the line must contain "import"
// anywhere and end with a listed module preceded by a whitespace character: "import VelinCore \r"
// matches, "import XVelinCore" does not.
bool importsOneOf(std::string_view line, const std::set<std::string>& modules) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.find("import") == std::string_view::npos)
        return false;
    for (const std::string& module : modules)
        if (line.ends_with(module) && line.size() > module.size() &&
            std::string_view(" \t\n\v\f\r").find(line[line.size() - module.size() - 1]) !=
                std::string_view::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    // Built once and shared by every run of the fuzz target.
    static const std::set<std::string> modules{"SwiftUI", "VelinFoundation", "VelinCore"};
    const std::string_view source = fuzz::bytesOf(data, size);
    const std::string rewritten = SourceTransform::forSourceMode(source, modules);

    const auto lines = fuzz::split(source, '\n');
    const auto kept = fuzz::split(rewritten, '\n');
    // `next` walks the kept lines: each input line either equals the next kept line, which
    // advances it, or must be an import of a listed module.
    size_t next = 0;
    for (const std::string& line : lines) {
        if (next < kept.size() && kept[next] == line) {
            ++next;
            continue;
        }
        fuzz::require(importsOneOf(line, modules), "only an import of a listed module is left out");
    }
    // An empty rewrite passes when its split gives a single piece, even if the walk never matched
    // that piece.
    fuzz::require(next == kept.size() || (rewritten.empty() && kept.size() == 1),
                  "the output is the input's lines in order");
    // An equal output means nothing was left out; any other output must be strictly shorter.
    fuzz::require(rewritten == source || rewritten.size() < source.size(),
                  "the rewrite only leaves lines out");
    return 0;
}
