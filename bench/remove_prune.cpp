// `corvel remove --prune --dry-run` as a whole process, on projects whose lock
// is written here rather than installed:
// - a chain c0 -> c1 -> ... -> c(n-1), c0 the only component asked for by
//   name, the lock sorted by id as corvel writes it: removing c0 prunes all
//   the others, in as many rounds as the lock order makes it take;
// - a fan: c0 needing n components that need nothing.
// Every component has one small file on disk, as its entry records it. A dry
// run changes nothing, so every iteration sees the same project.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchRegistry.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "support/Subprocess.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;

enum class Shape { chain, fan };

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void run(const fs::path& corvel, const std::vector<std::string>& arguments) {
    const test::ProcessResult result = test::runProcess(corvel.string(), arguments);
    if (result.exitCode != 0)
        throw std::runtime_error("corvel failed: " + result.standardError);
}

// A registry of one component, which init needs to exist; the lock does not come from it.
void publishRegistry(const fs::path& root) {
    RegistryItemSource one("one", "One", "primitive", std::nullopt, "One file.", {}, {},
                           {{"One/One.swift", "struct One {}\n"}}, {}, {}, {}, {"First release."});
    RegistryBuilder(root, "Bench", "https://example.invalid", "MIT", "1.0.0", "2026-01-15", {"iOS"},
                    {{"iOS", "26.0"}}, false)
        .build({one}, {}, std::nullopt);
}

// "c" and the number (appended: GCC 12 warns wrongly about "c" + std::to_string).
std::string name(int index) {
    std::string id = "c";
    id += std::to_string(index);
    return id;
}

LockedItem component(const fs::path& project, int index, std::vector<std::string> dependencies) {
    const std::string id = name(index);
    const std::string path = "Sources/App/Parts/" + id + ".swift";
    const std::string text = "struct " + id + " {}\n";
    write(project / path, text);
    std::vector<ManifestFile> files{{path, RegistryHash::sha256(text), static_cast<int64_t>(text.size())}};
    const std::string digest = RegistryHash::contentDigest(files);
    return LockedItem{id,     "1.0.0",         "primitive", index == 0, std::move(dependencies),
                      digest, std::move(files)};
}

struct Project {
    Project(Shape shape, int count) : directory(bench::freshDirectory()) {
        corvel = fs::read_symlink("/proc/self/exe").parent_path() / "corvel";
        publishRegistry(directory / "registry");
        project = directory / "project";
        write(project / "Package.swift", "// swift-tools-version:6.0\n");
        fs::create_directories(project / "Sources/App");
        run(corvel, {"--cwd", project.string(), "init", "--registry", "../registry"});

        std::vector<LockedItem> items;
        if (shape == Shape::chain) {
            for (int i = 0; i < count; ++i)
                items.push_back(component(project, i,
                                          i + 1 < count ? std::vector<std::string>{name(i + 1)}
                                                        : std::vector<std::string>{}));
        } else {
            std::vector<std::string> leaves;
            for (int i = 1; i <= count; ++i)
                leaves.push_back(name(i));
            items.push_back(component(project, 0, leaves));
            for (int i = 1; i <= count; ++i)
                items.push_back(component(project, i, {}));
        }
        std::sort(items.begin(), items.end(),
                  [](const LockedItem& a, const LockedItem& b) { return a.id < b.id; });
        // Compact, so that 3,000 entries with a file each stay under the lock's limit.
        const std::string lock =
            RegistryJSON::encodeCompact(ProjectLock("file://bench", std::move(items), {}).toJSON());
        if (static_cast<int64_t>(lock.size()) > ProjectLock::maximumBytes)
            throw std::logic_error("the lock is larger than corvel reads");
        lockBytes = static_cast<double>(lock.size());
        write(project / std::string(ProjectLock::fileName), lock);
    }
    ~Project() {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    fs::path directory;
    fs::path corvel;
    fs::path project;
    double lockBytes = 0;
};

Project& project(Shape shape, int count) {
    static std::map<std::pair<Shape, int>, std::unique_ptr<Project>> made;
    std::unique_ptr<Project>& slot = made[{shape, count}];
    if (!slot)
        slot = std::make_unique<Project>(shape, count);
    return *slot;
}

/// User and system time of every child waited for so far, in milliseconds.
double childrenMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void removePrune(benchmark::State& state, Shape shape) {
    const int count = static_cast<int>(state.range(0));
    const Project& p = project(shape, count);
    const std::vector<std::string> arguments = {"--cwd", p.project.string(), "remove",
                                                "c0",    "--prune",          "--dry-run"};
    const double before = childrenMilliseconds();
    for (auto _ : state) {
        const test::ProcessResult result = test::runProcess(p.corvel.string(), arguments);
        if (result.exitCode != 0) {
            state.SkipWithError(("corvel exited with " + std::to_string(result.exitCode)).c_str());
            return;
        }
    }
    state.counters["cpu_ms"] =
        benchmark::Counter((childrenMilliseconds() - before) / static_cast<double>(state.iterations()));
    state.counters["lock_KiB"] = p.lockBytes / 1024;
}

void BM_RemovePruneChain(benchmark::State& state) {
    removePrune(state, Shape::chain);
}

void BM_RemovePruneFan(benchmark::State& state) {
    removePrune(state, Shape::fan);
}

BENCHMARK(BM_RemovePruneChain)->Arg(1000)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemovePruneFan)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
