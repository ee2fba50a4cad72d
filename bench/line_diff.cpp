// Line diff of component-sized and worst-case inputs. Peak memory is the
// process's maximum resident set: run one benchmark at a time
// (--benchmark_filter) to read it for that input alone.
#include "registry/EditScript.h"
#include "registry/LineDiff.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Code-like lines: about one in five is a brace or blank line shared by all.
std::string codeLine(std::mt19937& rng, int i) {
    switch (rng() % 10) {
    case 0:
        return "}";
    case 1:
        return "";
    default:
        return "    let value" + std::to_string(i) + " = compute(" + std::to_string(rng() % 1000) + ", \"" +
               std::to_string(rng()) + "\")";
    }
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Times the diff of a against b and reports sizes and the peak memory so far.
void run(benchmark::State& state, const std::string& a, const std::string& b) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out =
            corvel::LineDiff::unified(a, b, "local/a.swift", "registry/a.swift (1.0.0)", 3);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["old_KiB"] = static_cast<double>(a.size()) / 1024.0;
    state.counters["new_KiB"] = static_cast<double>(b.size()) / 1024.0;
    state.counters["diff_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["peak_rss_MiB"] = peakMiB();
}

// 10,000 lines with 50 scattered edits (changed, removed or added lines).
void BM_TenThousandLinesFiftyChanges(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<std::string> old;
    for (int i = 0; i < 10000; ++i)
        old.push_back(codeLine(rng, i));
    std::vector<std::string> changed = old;
    for (int c = 0; c < 50; ++c) {
        const std::size_t at = 100 + static_cast<std::size_t>(c) * 195 + rng() % 50;
        switch (c % 3) {
        case 0:
            changed[at] += " // edited";
            break;
        case 1:
            changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        default:
            changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), "    added();");
            break;
        }
    }
    run(state, join(old), join(changed));
}
BENCHMARK(BM_TenThousandLinesFiftyChanges)->Unit(benchmark::kMillisecond);

// Two 1 MiB files of code-like lines that differ everywhere but share their
// brace and blank lines: far past the work budget, so the changed middle is
// shown whole.
void BM_OneMiBDifferentEverywhereSharedLines(benchmark::State& state) {
    std::mt19937 rng(2);
    std::string a, b;
    for (int i = 0; a.size() < (1u << 20) - 100; ++i)
        a += codeLine(rng, i) + "\n";
    for (int i = 0; b.size() < (1u << 20) - 100; ++i)
        b += codeLine(rng, -i) + "\n";
    run(state, a, b);
}
BENCHMARK(BM_OneMiBDifferentEverywhereSharedLines)->Unit(benchmark::kMillisecond);

// Two 1 MiB files with no line in common.
void BM_OneMiBNoCommonLine(benchmark::State& state) {
    std::string a, b;
    for (int i = 0; a.size() < (1u << 20) - 100; ++i)
        a += "old line " + std::to_string(i) + "\n";
    for (int i = 0; b.size() < (1u << 20) - 100; ++i)
        b += "new line " + std::to_string(i) + "\n";
    run(state, a, b);
}
BENCHMARK(BM_OneMiBNoCommonLine)->Unit(benchmark::kMillisecond);

// Large exact searches: edit distance state.range(0) - 2 (one element in
// common), so rows are thinned out and recomputed during the walk back.
void BM_ExactScriptAtDistance(benchmark::State& state) {
    const auto half = static_cast<int32_t>(state.range(0) / 2);
    std::vector<int32_t> a(static_cast<std::size_t>(half)), b(static_cast<std::size_t>(half));
    for (int32_t i = 0; i < half; ++i) {
        a[static_cast<std::size_t>(i)] = 2 * i;
        b[static_cast<std::size_t>(i)] = 2 * i + 1;
    }
    a[a.size() / 2] = b[b.size() / 2] = -1;
    bool exact = false;
    for (auto _ : state) {
        const corvel::EditScript script = corvel::EditScript::greedy(a, b);
        exact = script.exact;
        benchmark::DoNotOptimize(script.removed.size());
    }
    state.counters["exact"] = exact ? 1 : 0;
    state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_ExactScriptAtDistance)->Arg(4000)->Arg(12000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace
