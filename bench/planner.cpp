// The install planner over 50 components of 10 files each (2 KiB per file) in
// a local registry: a first install, where every file is created and so
// fetched and checked, and a plan over the installed project, where every
// file is read from disk, hashed and found unchanged.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchRegistry.h"
#include "client/LocalDirectorySource.h"
#include "install/InstallPlanner.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;

/// A registry and an empty project in a temporary directory, removed at the end.
struct Setup {
    Setup() : directory(bench::freshDirectory()) {
        bench::publishRegistry(directory / "registry", true);
        for (int c = 0; c < bench::componentCount; ++c)
            roots.push_back(bench::componentId(c));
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
    state.SetItemsProcessed(state.iterations() * bench::componentCount * bench::filesPerComponent);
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
    state.SetItemsProcessed(state.iterations() * bench::componentCount * bench::filesPerComponent);
}

} // namespace

BENCHMARK(FirstInstall)->Unit(benchmark::kMillisecond);
BENCHMARK(Installed)->Unit(benchmark::kMillisecond);
