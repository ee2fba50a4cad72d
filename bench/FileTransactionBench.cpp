// One transaction of 500 files of 4 KiB: created in an empty project, then all
// replaced. Every staged file, journal rewrite and touched directory is
// flushed to disk. Argument 0 runs in the system's temporary directory, 1 in
// /dev/shm (memory: the same work with flushes that cost nothing).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Project.h"
#include "install/FileTransaction.h"

namespace {
namespace fs = std::filesystem;
using corvel::FileChange;
using corvel::FileTransaction;
using corvel::Project;

// Each iteration writes this many source files plus one lock file, so 501 files in all.
constexpr int fileCount = 500;
constexpr std::size_t fileBytes = 4096;

// Place 0 uses the system temporary directory and any other value uses /dev/shm. mkdtemp replaces
// the trailing XXXXXX inside the string's own buffer, so pattern then names the created directory.
// It throws if that directory cannot be made.
fs::path freshDirectory(int64_t place) {
    const fs::path base = place == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
    std::string pattern = (base / "corvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Builds 501 writes with the same paths for every fill. The 500 sources fall into ten folders by i
// / 50 (file 123 goes to Part2/File123.swift), and a lock file is added last. Every file is
// fileBytes copies of fill, so only the contents differ between lists.
std::vector<FileChange> changes(char fill) {
    std::vector<FileChange> list;
    for (int i = 0; i < fileCount; ++i)
        list.push_back(FileChange::write("Sources/Kit/Part" + std::to_string(i / 50) + "/File" +
                                             std::to_string(i) + ".swift",
                                         std::string(fileBytes, fill)));
    list.push_back(FileChange::write("corvel.lock.json", std::string(fileBytes, fill)));
    return list;
}

void Create(benchmark::State& state) {
    const auto list = changes('a');
    for (auto _ : state) {
        // Making the directory and the transaction stays outside the timing, and so does the
        // removal below, so only apply is measured.
        state.PauseTiming();
        const fs::path root = freshDirectory(state.range(0));
        FileTransaction transaction{Project(root)};
        state.ResumeTiming();
        transaction.apply(list);
        state.PauseTiming();
        fs::remove_all(root);
        state.ResumeTiming();
    }
    // Adds one to fileCount to count the lock file with the sources.
    state.SetItemsProcessed(state.iterations() * (fileCount + 1));
}

void Replace(benchmark::State& state) {
    const fs::path root = freshDirectory(state.range(0));
    FileTransaction transaction{Project(root)};
    // The project is filled once before timing, so every timed apply replaces files that already
    // exist.
    transaction.apply(changes('a'));
    const auto first = changes('b');
    const auto second = changes('c');
    bool flip = false;
    for (auto _ : state) {
        // Flipping first makes iteration 1 apply 'b', iteration 2 apply 'c', and so on. Each timed
        // apply therefore writes contents different from those on disk.
        transaction.apply((flip = !flip) ? first : second);
    }
    state.SetItemsProcessed(state.iterations() * (fileCount + 1));
    fs::remove_all(root);
}

// Each Arg is a separate run that reads it as state.range(0), and Iterations(5) fixes the count.
BENCHMARK(Create)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Replace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
