// Installation order of a registry-sized component graph.
#include "registry/DependencyGraph.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 512 components; each depends on up to 6 components of lower number.
void BM_InstallationOrder512(benchmark::State& state) {
    // The fixed seed gives the same graph on every run.
    std::mt19937 rng(1);
    std::unordered_map<std::string, std::vector<std::string>> table;
    std::vector<std::string> roots;
    std::size_t edges = 0;
    for (int i = 0; i < 512; ++i) {
        const std::string id = "component-" + std::to_string(i);
        std::vector<std::string>& list = table[id];
        // Each component after the first draws 0 to 6 dependencies. rng() % i picks only lower
        // numbers, so the graph has no cycle. The same id can be drawn twice, and edges counts
        // such repeats.
        const int count = i == 0 ? 0 : static_cast<int>(rng() % 7);
        for (int d = 0; d < count; ++d)
            list.push_back("component-" + std::to_string(rng() % static_cast<unsigned>(i)));
        edges += list.size();
        roots.push_back(id);
    }
    // Puts component-511 first and component-0 last among the roots.
    std::reverse(roots.begin(), roots.end());
    // table.at throws for an id that is not in the table.
    const corvel::DependencyGraph::Lookup lookup = [&](const std::string& id) { return table.at(id); };
    for (auto _ : state) {
        const std::vector<std::string> order = corvel::DependencyGraph::installationOrder(roots, lookup);
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_InstallationOrder512)->Unit(benchmark::kMicrosecond);

} // namespace
