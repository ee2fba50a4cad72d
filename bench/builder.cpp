// Publishing a release of 50 components with 10 files each into a registry
// directory: the first build, which writes everything (each file synced to
// disk), and a rebuild with nothing changed, which reads everything back.

#include "registry/RegistryBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds 50 items of 10 files, each file 60 lines. Component c depends on component c - 1, so the
// items form one chain down to component-0, which has no dependency.
std::vector<corvel::RegistryItemSource> components() {
    std::vector<corvel::RegistryItemSource> items;
    for (int c = 0; c < 50; ++c) {
        const std::string id = "component-" + std::to_string(c);
        std::vector<corvel::RegistryItemSource::File> files;
        for (int f = 0; f < 10; ++f) {
            std::string data;
            // Every line carries the component id and file index f, so no two files share
            // contents.
            for (int line = 0; line < 60; ++line)
                data += "    let value" + std::to_string(line) + " = \"" + id + " file " + std::to_string(f) +
                        "\"\n";
            files.push_back(
                {"Sources/Component" + std::to_string(c) + "/File" + std::to_string(f) + ".swift", data});
        }
        std::vector<std::string> dependencies;
        if (c > 0)
            dependencies.push_back("component-" + std::to_string(c - 1));
        // Every item gets category "containers" and one keyword. The empty lists and the release
        // note are the same for all items.
        items.emplace_back(id, "Component " + std::to_string(c), "custom-velin", "containers", "A component.",
                           dependencies, std::vector<std::string>{}, files,
                           std::vector<std::string>{"Component"}, std::vector<corvel::ManifestExample>{},
                           std::vector<std::string>{}, std::vector<std::string>{"First release."});
    }
    return items;
}

// Owns a fresh temporary directory for one benchmark. The destructor uses the error_code overload
// of remove_all, so a failed removal is ignored rather than thrown.
class Directory {
  public:
    Directory() {
        std::string pattern = (fs::temp_directory_path() / "corvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // mkdtemp has filled the template in place, so pattern now holds the created path.
        path_ = pattern;
    }
    ~Directory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Makes a new builder on each call with the same fixed release settings. Both benchmarks therefore
// publish the same release into root.
corvel::RegistryBuilder builder(const fs::path& root) {
    return corvel::RegistryBuilder(root, "Bench", "https://bench.invalid", "MIT", "1.0.0", "2026-01-01",
                                   {"iOS", "macOS"}, {{"iOS", "26.0"}, {"macOS", "26.0"}}, false);
}

void FirstBuild(benchmark::State& state) {
    const auto items = components();
    Directory directory;
    const fs::path root = directory.path() / "registry";
    for (auto _ : state) {
        state.PauseTiming();
        // The whole registry is removed before each timed build, so every iteration is a first
        // build. On the first pass root does not exist and remove_all simply removes nothing.
        fs::remove_all(root);
        state.ResumeTiming();
        const auto report = builder(root).build(items, {}, std::nullopt);
        // SkipWithError marks the run as failed unless the report lists one written component per
        // item (50).
        if (report.written.size() != items.size())
            state.SkipWithError("not every component was written");
    }
}
BENCHMARK(FirstBuild)->Unit(benchmark::kMillisecond);

void RebuildWithNothingChanged(benchmark::State& state) {
    const auto items = components();
    Directory directory;
    const fs::path root = directory.path() / "registry";
    // An untimed first build puts the registry in place, so each timed build below finds it
    // already written.
    builder(root).build(items, {}, std::nullopt);
    for (auto _ : state) {
        const auto report = builder(root).build(items, {}, std::nullopt);
        // The run counts as failed unless all 50 items come back as unchanged.
        if (report.unchanged.size() != items.size())
            state.SkipWithError("a component was not found unchanged");
    }
}
BENCHMARK(RebuildWithNothingChanged)->Unit(benchmark::kMillisecond);

} // namespace
