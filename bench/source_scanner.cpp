// The source scans and the source-mode transform over a 1 MiB component
// file: code, doc comments, strings and declarations in the proportions of
// the kit's own files.
#include "registry/SourceTransform.h"
#include "registry/SwiftSourceScanner.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One view of a component file; `i` makes its names distinct.
std::string chunk(int i) {
    // The number is spliced into every declared name, so i = 7 declares VelinBadge7, BadgeStyle7,
    // BadgeModifier7, velinBadge7 and help7, and no two chunks clash.
    const std::string n = std::to_string(i);
    // The text mixes traps for a scanner: a doc comment with a backquoted call, `// not a comment`
    // inside a string, a block comment after code, string interpolations and a triple-quoted
    // multi-line string.
    return "/// A badge that shows a count (" + n +
           ").\n"
           "///\n"
           "/// Use it on any view: `content.velinBadge" +
           n +
           "(3)`.\n"
           "@MainActor\n"
           "public struct VelinBadge" +
           n +
           ": View {\n"
           "    @Environment(\\.velinTheme) private var theme\n"
           "    let count: Int\n"
           "    private let label = \"Badge \\(count) // not a comment\"\n"
           "\n"
           "    public var body: some View {\n"
           "        Text(verbatim: label) /* the count, never localised */\n"
           "            .font(.caption.weight(.semibold))\n"
           "            .padding(.horizontal, theme.spacing.small)\n"
           "            .background(Capsule().fill(theme.colors.accent))\n"
           "            .accessibilityLabel(\"\\(count) new items\")\n"
           "    }\n"
           "}\n"
           "\n"
           "enum BadgeStyle" +
           n +
           " { case plain, prominent }\n"
           "private struct BadgeModifier" +
           n +
           ": ViewModifier {\n"
           "    let count: Int\n"
           "    func body(content: Content) -> some View { content.overlay(VelinBadge" +
           n +
           "(count: count)) }\n"
           "}\n"
           "\n"
           "public extension View {\n"
           "    func velinBadge" +
           n + "(_ count: Int) -> some View { modifier(BadgeModifier" + n +
           "(count: count)) }\n"
           "}\n"
           "\n"
           "let help" +
           n +
           " = \"\"\"\n"
           "    A badge shows how many items are new.\n"
           "    \"\"\"\n\n";
}

// Built once on first use and shared by every benchmark, so each measures the same text and the
// build cost stays out of the timing loops.
const std::string& source() {
    static const std::string text = [] {
        // The header's three imports, one with @_exported, are the only import lines, since the
        // chunks contain none.
        std::string out = "import SwiftUI\n@_exported import VelinCore\nimport VelinTheme\n\n";
        // Appends whole chunks until the size reaches 1 MiB (1,048,576 bytes), so the text ends up
        // to one chunk past it.
        for (int i = 0; out.size() < (1u << 20); ++i)
            out += chunk(i);
        return out;
    }();
    return text;
}

// Times any callable taking the text; passing its result through DoNotOptimize keeps the call from
// being dropped as unused.
template <class Scan> void run(benchmark::State& state, Scan scan) {
    const std::string& text = source();
    for (auto _ : state) {
        auto result = scan(text);
        benchmark::DoNotOptimize(result);
    }
    // Throughput is the iteration count times the text size, multiplied in int64_t.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Blank(benchmark::State& state) {
    run(state, corvel::SwiftSourceScanner::strippingCommentsAndStrings);
}
BENCHMARK(BM_Blank)->Unit(benchmark::kMillisecond);

void BM_DeclaredSymbols(benchmark::State& state) {
    run(state, corvel::SwiftSourceScanner::declaredSymbols);
}
BENCHMARK(BM_DeclaredSymbols)->Unit(benchmark::kMillisecond);

void BM_PublicTypes(benchmark::State& state) {
    run(state, corvel::SwiftSourceScanner::publicTypes);
}
BENCHMARK(BM_PublicTypes)->Unit(benchmark::kMillisecond);

void BM_ReferencedIdentifiers(benchmark::State& state) {
    run(state, corvel::SwiftSourceScanner::referencedIdentifiers);
}
BENCHMARK(BM_ReferencedIdentifiers)->Unit(benchmark::kMillisecond);

void BM_Imports(benchmark::State& state) {
    run(state, corvel::SwiftSourceScanner::imports);
}
BENCHMARK(BM_Imports)->Unit(benchmark::kMillisecond);

void BM_ForSourceMode(benchmark::State& state) {
    // The same two module names the header imports, one of them through @_exported.
    const std::set<std::string> modules{"VelinCore", "VelinTheme"};
    // The lambda captures modules by reference; it is used only while run executes, which ends
    // before modules goes out of scope.
    run(state,
        [&](const std::string& text) { return corvel::SourceTransform::forSourceMode(text, modules); });
}
BENCHMARK(BM_ForSourceMode)->Unit(benchmark::kMillisecond);

} // namespace
