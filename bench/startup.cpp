// Whole processes side by side: `corvel --version` against `true`, and
// `corvel update` with nothing to do (50 components of 10 files, local
// registry) against `true`, each started the same way (fork, exec, output
// collected through pipes). Every iteration runs one pair, the two in turn
// first, so that a machine busy with other work slows both alike; the
// counters are the medians of all pairs and their ratio, in wall-clock time
// and in the processor time (user and system) each child used.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchProject.h"
#include "support/Subprocess.h"

namespace {
using namespace corvel;
using namespace corvel::bench;
using Clock = std::chrono::steady_clock;

constexpr const char* truePath = "/bin/true";

struct Times {
    double wall = 0;
    double processor = 0;
};

/// User and system time of every child waited for so far, in milliseconds.
double childrenMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Times timesOf(const std::string& program, const std::vector<std::string>& arguments) {
    const double processorBefore = childrenMilliseconds();
    const auto start = Clock::now();
    const test::ProcessResult result = test::runProcess(program, arguments);
    Times times;
    times.wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    times.processor = childrenMilliseconds() - processorBefore;
    if (result.exitCode != 0)
        throw std::runtime_error(program + " failed: " + result.standardError);
    return times;
}

double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

/// One pair per iteration: `arguments` of corvel and `true`, in alternating order.
void pairedWithTrue(benchmark::State& state, const std::vector<std::string>& arguments) {
    const BenchProject& project = benchProject();
    const std::string corvel = project.corvel.string();
    std::vector<double> corvelWall, trueWall, corvelProcessor, trueProcessor;
    bool corvelFirst = true;
    for (auto _ : state) {
        Times ours, theirs;
        if (corvelFirst) {
            ours = timesOf(corvel, arguments);
            theirs = timesOf(truePath, {});
        } else {
            theirs = timesOf(truePath, {});
            ours = timesOf(corvel, arguments);
        }
        corvelFirst = !corvelFirst;
        corvelWall.push_back(ours.wall);
        trueWall.push_back(theirs.wall);
        corvelProcessor.push_back(ours.processor);
        trueProcessor.push_back(theirs.processor);
        state.SetIterationTime(ours.wall / 1000.0);
    }
    const double corvelMedian = median(corvelWall), trueMedian = median(trueWall);
    state.counters["corvel_ms"] = corvelMedian;
    state.counters["true_ms"] = trueMedian;
    state.counters["ratio"] = trueMedian > 0 ? corvelMedian / trueMedian : 0;
    state.counters["corvel_cpu_ms"] = median(corvelProcessor);
    state.counters["true_cpu_ms"] = median(trueProcessor);
}

void BM_VersionAgainstTrue(benchmark::State& state) {
    pairedWithTrue(state, {"--version"});
}

void BM_UpdateNothingToDoAgainstTrue(benchmark::State& state) {
    pairedWithTrue(state, {"--cwd", (benchProject().directory / "installed").string(), "update"});
}

BENCHMARK(BM_VersionAgainstTrue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(301);
BENCHMARK(BM_UpdateNothingToDoAgainstTrue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(101);

} // namespace
