// The corvel binary as a whole process: `add` of 50 components with 10 files
// each (2 KiB per file) from a local registry, next to copying, hashing and
// flushing the same files with cp, sha256sum and sync; `update` of the
// installed project when there is nothing to do; and `remove` of every
// component next to hashing and deleting the same files with sha256sum and rm.
// The binary is the one beside this program. BM_AddPaired runs the add and the
// coreutils work in pairs, in turn first, so that a machine busy with other
// work slows both alike; its counters are the medians of all pairs and their
// ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

/// cp, sha256sum and a flush of every copied file.
std::string coreutilsCommand(const BenchProject& s, const fs::path& target) {
    const std::string files = "find " + quoted(target) + " -name '*.swift' -type f -print0 | xargs -0 ";
    return "cp -r " + quoted(s.directory / "registry/components") + " " + quoted(target) + " && " + files +
           "sha256sum >/dev/null && " + files + "sync";
}

void BM_CopyAndHashWithCoreutils(benchmark::State& state) {
    BenchProject& s = benchProject();
    const fs::path target = s.directory / "copy";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        shell(coreutilsCommand(s, target));
    }
    state.counters["files"] = componentCount * filesPerComponent;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void BM_AddPaired(benchmark::State& state) {
    BenchProject& s = benchProject();
    const fs::path project = s.directory / "project";
    const fs::path target = s.directory / "copy";
    const std::string add = quoted(s.corvel) + " --cwd " + quoted(project) + " add" + s.ids + " >/dev/null";
    const std::string coreutils = coreutilsCommand(s, target);
    std::vector<double> corvel;
    std::vector<double> reference;
    const auto timed = [](const std::string& command) {
        const auto start = std::chrono::steady_clock::now();
        shell(command);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        fs::remove_all(project);
        fs::copy(s.directory / "empty", project, fs::copy_options::recursive);
        fs::remove_all(target);
        fs::create_directories(target);
        if (corvel.size() % 2 == 0) {
            corvel.push_back(timed(add));
            reference.push_back(timed(coreutils));
        } else {
            reference.push_back(timed(coreutils));
            corvel.push_back(timed(add));
        }
    }
    state.counters["corvel_ms"] = median(corvel);
    state.counters["coreutils_ms"] = median(reference);
    state.counters["ratio"] = median(corvel) / median(reference);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < corvel.size(); ++i)
        ratios.push_back(corvel[i] / reference[i]);
    state.counters["pair_ratio"] = median(ratios);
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
BENCHMARK(BM_AddPaired)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelUpdateNothingToDo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelRemove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashAndRemoveWithCoreutils)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
