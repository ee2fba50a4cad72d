// The corvel binary as a whole process: `add` of 50 components with 10 files
// each (2 KiB per file) from a local registry, next to copying and hashing the
// same files with cp and sha256sum, and `update` of the installed project when
// there is nothing to do. The binary is the one beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry/RegistryBuilder.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;

constexpr int componentCount = 50;
constexpr int filesPerComponent = 10;
constexpr std::size_t fileBytes = 2048;

fs::path freshDirectory() {
    std::string pattern = (fs::temp_directory_path() / "corvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string id(int index) {
    return "part-" + std::to_string(index);
}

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
    Setup() : directory(freshDirectory()) {
        corvel = fs::read_symlink("/proc/self/exe").parent_path() / "corvel";
        std::vector<RegistryItemSource> items;
        for (int c = 0; c < componentCount; ++c) {
            std::vector<RegistryItemSource::File> files;
            for (int f = 0; f < filesPerComponent; ++f) {
                std::string data = "// " + id(c) + " file " + std::to_string(f) + "\n";
                data.resize(fileBytes, 'x');
                files.push_back({"Part" + std::to_string(c) + "/File" + std::to_string(f) + ".swift", data});
            }
            std::string name = "Part ";
            name.append(std::to_string(c));
            items.emplace_back(id(c), name, "primitive", std::nullopt, "A part.", std::vector<std::string>{},
                               std::vector<std::string>{}, std::move(files), std::vector<std::string>{},
                               std::vector<ManifestExample>{}, std::vector<std::string>{},
                               std::vector<std::string>{"First."});
            ids.append(" ").append(id(c));
        }
        RegistryBuilder(directory / "registry", "Bench", "https://example.invalid", "MIT", "1.0.0",
                        "2026-01-01", {"iOS"}, {{"iOS", "26.0"}}, false)
            .build(items, {}, std::nullopt);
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
    state.counters["files"] = componentCount * filesPerComponent;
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
    state.counters["files"] = componentCount * filesPerComponent;
}

void BM_CorvelUpdateNothingToDo(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        shell(quoted(s.corvel) + " --cwd " + quoted(s.directory / "installed") + " update >/dev/null");
}

BENCHMARK(BM_CorvelAdd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndHashWithCoreutils)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelUpdateNothingToDo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
