// The install planner over 50 components of 10 files each (2 KiB per file) in
// a local registry: a first install, where every file is created and so
// fetched and checked, and a plan over the installed project, where every
// file is read from disk, hashed and found unchanged.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/LocalDirectorySource.h"
#include "install/InstallPlanner.h"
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

/// A registry and an empty project in a temporary directory, removed at the end.
struct Setup {
    Setup() : directory(freshDirectory()) {
        std::vector<RegistryItemSource> items;
        for (int c = 0; c < componentCount; ++c) {
            std::vector<RegistryItemSource::File> files;
            for (int f = 0; f < filesPerComponent; ++f) {
                std::string data;
                while (data.size() < fileBytes)
                    data += "let value" + std::to_string(f) + " = " + id(c) + "\n";
                files.push_back({"Part" + std::to_string(c) + "/File" + std::to_string(f) + ".swift", data});
            }
            // A chain of dependencies, so that ordering and re-resolution take part.
            std::vector<std::string> dependencies;
            if (c > 0)
                dependencies.push_back(id(c - 1));
            items.emplace_back(id(c), "Part " + std::to_string(c), "custom-velin", "buttons", "A part",
                               dependencies, std::vector<std::string>{}, files, std::vector<std::string>{},
                               std::vector<ManifestExample>{}, std::vector<std::string>{},
                               std::vector<std::string>{"First release"});
            roots.push_back(id(c));
        }
        RegistryBuilder(directory / "registry", "Bench", "https://example.invalid", "MIT", "1.0.0",
                        "2026-01-15", {"iOS"}, {{"iOS", "26.0"}}, false)
            .build(items, {}, std::nullopt);
        fs::create_directories(directory / "project");
    }
    ~Setup() { fs::remove_all(directory); }

    InstallPlanner planner() const {
        auto source = std::make_shared<LocalDirectorySource>(directory / "registry");
        return InstallPlanner(Project(directory / "project"),
                              ProjectConfig("../registry", "Sources/Kit", "Themes"),
                              RegistryClient(source, std::nullopt));
    }
    ProjectLock emptyLock() const { return ProjectLock(planner().client.identity(), {}, {}); }

    fs::path directory;
    std::vector<std::string> roots;
};

void FirstInstall(benchmark::State& state) {
    const Setup setup;
    const InstallPlanner planner = setup.planner();
    const ProjectLock lock = setup.emptyLock();
    for (auto _ : state) {
        InstallPlan plan = planner.plan(setup.roots, std::nullopt, lock, {});
        benchmark::DoNotOptimize(plan);
    }
    state.SetItemsProcessed(state.iterations() * componentCount * filesPerComponent);
}

void Installed(benchmark::State& state) {
    const Setup setup;
    const InstallPlanner planner = setup.planner();
    const InstallPlan first = planner.plan(setup.roots, std::nullopt, setup.emptyLock(), {});
    planner.apply(first);
    for (auto _ : state) {
        InstallPlan plan = planner.plan(setup.roots, std::nullopt, first.lock, {});
        if (!plan.isNoOp())
            state.SkipWithError("the installed project should need nothing");
        benchmark::DoNotOptimize(plan);
    }
    state.SetItemsProcessed(state.iterations() * componentCount * filesPerComponent);
}

} // namespace

BENCHMARK(FirstInstall)->Unit(benchmark::kMillisecond);
BENCHMARK(Installed)->Unit(benchmark::kMillisecond);
