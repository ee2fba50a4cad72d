// The corvel binary as a whole process: `add` of 50 components with 10 files
// each (2 KiB per file) from a local registry, next to copying and hashing the
// same files with cp and sha256sum, `update` of the installed project when
// there is nothing to do, and `remove` of every component next to hashing and
// deleting the same files with sha256sum and rm. The binary is the one beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchProject.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;
using namespace corvel::bench;

void BM_CorvelAdd(benchmark::State& state) {
    BenchProject& s = benchProject();
    const fs::path project = s.directory / "project";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(project);
        fs::copy(s.directory / "empty", project, fs::copy_options::recursive);
        state.ResumeTiming();
        shell(quoted(s.corvel) + " --cwd " + quoted(project) + " add" + s.ids + " >/dev/null");
    }
    state.counters["files"] = componentCount * filesPerComponent;
}

void BM_CopyAndHashWithCoreutils(benchmark::State& state) {
    BenchProject& s = benchProject();
    const fs::path target = s.directory / "copy";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        shell("cp -r " + quoted(s.directory / "registry/components") + " " + quoted(target) + " && find " +
              quoted(target) + " -name '*.swift' -type f -print0 | xargs -0 sha256sum >/dev/null");
    }
    state.counters["files"] = componentCount * filesPerComponent;
}

void BM_CorvelUpdateNothingToDo(benchmark::State& state) {
    BenchProject& s = benchProject();
    for (auto _ : state)
        shell(quoted(s.corvel) + " --cwd " + quoted(s.directory / "installed") + " update >/dev/null");
}

// A fresh copy of the installed project for each run.
fs::path installedCopy(const BenchProject& s) {
    const fs::path project = s.directory / "project";
    fs::remove_all(project);
    fs::copy(s.directory / "installed", project, fs::copy_options::recursive);
    return project;
}

void BM_CorvelRemove(benchmark::State& state) {
    BenchProject& s = benchProject();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path project = installedCopy(s);
        state.ResumeTiming();
        shell(quoted(s.corvel) + " --cwd " + quoted(project) + " remove" + s.ids + " >/dev/null");
    }
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

void BM_HashAndRemoveWithCoreutils(benchmark::State& state) {
    BenchProject& s = benchProject();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path sources = installedCopy(s) / "Sources/App";
        state.ResumeTiming();
        shell("find " + quoted(sources) + " -type f -print0 | xargs -0 sha256sum >/dev/null && rm -r " +
              quoted(sources / "VelinKit"));
    }
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

BENCHMARK(BM_CorvelAdd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndHashWithCoreutils)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelUpdateNothingToDo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelRemove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashAndRemoveWithCoreutils)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
