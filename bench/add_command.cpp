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

#include "BenchRegistry.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    text.append(path.string()).push_back('\'');
    return text;
}

/// A registry, an initialised project and one with everything installed.
struct Setup {
    Setup() : directory(bench::freshDirectory()) {
        corvel = fs::read_symlink("/proc/self/exe").parent_path() / "corvel";
        bench::publishRegistry(directory / "registry", false);
        for (int c = 0; c < bench::componentCount; ++c)
            ids.append(" ").append(bench::componentId(c));
        fs::create_directories(directory / "empty/Sources/App");
        shell("echo '// swift-tools-version:6.0' > " + quoted(directory / "empty/Package.swift"));
        shell(quoted(corvel) + " --cwd " + quoted(directory / "empty") +
              " init --registry ../registry >/dev/null");
        fs::copy(directory / "empty", directory / "installed", fs::copy_options::recursive);
        shell(quoted(corvel) + " --cwd " + quoted(directory / "installed") + " add" + ids + " >/dev/null");
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    fs::path directory;
    fs::path corvel;
    std::string ids;
};

Setup& setup() {
    static Setup instance;
    return instance;
}

void BM_CorvelAdd(benchmark::State& state) {
    Setup& s = setup();
    const fs::path project = s.directory / "project";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(project);
        fs::copy(s.directory / "empty", project, fs::copy_options::recursive);
        state.ResumeTiming();
        shell(quoted(s.corvel) + " --cwd " + quoted(project) + " add" + s.ids + " >/dev/null");
    }
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

void BM_CopyAndHashWithCoreutils(benchmark::State& state) {
    Setup& s = setup();
    const fs::path target = s.directory / "copy";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        shell("cp -r " + quoted(s.directory / "registry/components") + " " + quoted(target) + " && find " +
              quoted(target) + " -name '*.swift' -type f -print0 | xargs -0 sha256sum >/dev/null");
    }
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

void BM_CorvelUpdateNothingToDo(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        shell(quoted(s.corvel) + " --cwd " + quoted(s.directory / "installed") + " update >/dev/null");
}

// A fresh copy of the installed project for each run.
fs::path installedCopy(const Setup& s) {
    const fs::path project = s.directory / "project";
    fs::remove_all(project);
    fs::copy(s.directory / "installed", project, fs::copy_options::recursive);
    return project;
}

void BM_CorvelRemove(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path project = installedCopy(s);
        state.ResumeTiming();
        shell(quoted(s.corvel) + " --cwd " + quoted(project) + " remove" + s.ids + " >/dev/null");
    }
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

void BM_HashAndRemoveWithCoreutils(benchmark::State& state) {
    Setup& s = setup();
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
