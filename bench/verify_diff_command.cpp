// The corvel binary as a whole process next to the tool a user would compare
// it with, each started the same way (fork, exec, output collected):
// - `corvel verify` of 50 components with 10 files each against
//   `sha256sum --check` of the same 500 files;
// - `corvel diff` of a 10,000-line file with 50 scattered local edits against
//   GNU `diff -u` of the registry copy and the local file;
// - `corvel diff` of a 1 MiB file replaced by a different 1 MiB file, with the
//   peak resident memory of one such run;
// - the start-up of each side alone: `corvel --version` and `true`.
// scripts/bench-verify-diff.sh runs this and prints the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchRegistry.h"
#include "app/CLI.h"
#include "cli/ProjectLock.h"
#include "support/Subprocess.h"

namespace {
namespace fs = std::filesystem;
using namespace corvel;

constexpr int lineCount = 10000;
constexpr int editCount = 50;
constexpr std::size_t mebibyte = 1 << 20;

void run(const fs::path& project, const std::vector<std::string>& arguments) {
    const CLIOutcome outcome = CLI::run(arguments, project, {});
    if (outcome.exitCode != 0)
        throw std::runtime_error("corvel failed: " + outcome.standardError);
}

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A text of `lines` numbered lines, each `prefix` and its number.
std::string numberedLines(const std::string& prefix, int lines, std::size_t width) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        std::string line = prefix + std::to_string(i) + " = compute(" + std::to_string(i) + ")";
        line.resize(width - 1, ' ');
        text += line + "\n";
    }
    return text;
}

RegistryItemSource single(const std::string& id, const std::string& path, std::string bytes) {
    return RegistryItemSource(id, id, "primitive", std::nullopt, "One file.", {}, {},
                              {{path, std::move(bytes)}}, {}, {}, {}, {"First release."});
}

/// An initialised project beside its registry, every component installed.
fs::path installed(const fs::path& directory, const std::vector<std::string>& ids) {
    const fs::path project = directory / "project";
    write(project / "Package.swift", "// swift-tools-version:6.0\n");
    fs::create_directories(project / "Sources/App");
    run(project, {"init", "--registry", "../registry"});
    std::vector<std::string> add = {"add"};
    add.insert(add.end(), ids.begin(), ids.end());
    run(project, add);
    return project;
}

struct Fixture {
    Fixture() : directory(bench::freshDirectory()) {
        corvel = fs::read_symlink("/proc/self/exe").parent_path() / "corvel";

        // verify: the bench registry, and the checksum list sha256sum checks.
        const fs::path verifyDirectory = directory / "verify";
        bench::publishRegistry(verifyDirectory / "registry", false);
        std::vector<std::string> ids;
        for (int c = 0; c < bench::componentCount; ++c)
            ids.push_back(bench::componentId(c));
        verifyProject = installed(verifyDirectory, ids);
        sums = verifyDirectory / "sums.txt";
        std::string list;
        const ProjectLock lock = ProjectLock::load(verifyProject / "corvel.lock.json", "");
        for (const LockedItem& item : lock.items)
            for (const ManifestFile& file : item.files)
                list += file.sha256 + "  " + (verifyProject / file.path).string() + "\n";
        write(sums, list);

        // diff: one file of 10,000 lines, one of 1 MiB.
        const fs::path diffDirectory = directory / "diff";
        const std::string lines = numberedLines("let value", lineCount, 48);
        const std::string big = numberedLines("registry line ", static_cast<int>(mebibyte / 64), 64);
        RegistryBuilder(diffDirectory / "registry", "Bench", "https://example.invalid", "MIT", "1.0.0",
                        "2026-01-15", {"iOS"}, {{"iOS", "26.0"}}, false)
            .build({single("lines", "Lines/Lines.swift", lines), single("mebibyte", "Big/Big.txt", big)}, {},
                   std::nullopt);
        diffProject = installed(diffDirectory, {"lines", "mebibyte"});
        registryLines = diffDirectory / "registry/components/lines/1.0.0/files/Lines/Lines.swift";
        registryBig = diffDirectory / "registry/components/mebibyte/1.0.0/files/Big/Big.txt";
        localLines = diffProject / "Sources/App/VelinKit/Lines/Lines.swift";
        localBig = diffProject / "Sources/App/VelinKit/Big/Big.txt";

        std::string edited = lines;
        for (int edit = 0; edit < editCount; ++edit) {
            const std::size_t line = static_cast<std::size_t>(lineCount / editCount * edit + 97);
            edited.replace(line * 48, 5, "LET  "); // same length, one changed line
        }
        write(localLines, edited);
        const std::string other = numberedLines("local line ", static_cast<int>(mebibyte / 64), 64);
        if (big.size() != mebibyte || other.size() != mebibyte)
            throw std::logic_error("the 1 MiB files are not 1 MiB");
        write(localBig, other);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    fs::path directory;
    fs::path corvel;
    fs::path verifyProject;
    fs::path sums;
    fs::path diffProject;
    fs::path registryLines, localLines, registryBig, localBig;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

/// User and system time of every child waited for so far, in milliseconds.
double childrenMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// Wall-clock time per run, and as the counter cpu_ms the processor time the
/// child used, which a machine busy with other work disturbs less.
void timed(benchmark::State& state, const std::string& program, const std::vector<std::string>& arguments,
           int expectedExit = 0) {
    const double before = childrenMilliseconds();
    for (auto _ : state) {
        const test::ProcessResult result = test::runProcess(program, arguments);
        if (result.exitCode != expectedExit) {
            state.SkipWithError((program + " exited with " + std::to_string(result.exitCode)).c_str());
            return;
        }
    }
    state.counters["cpu_ms"] =
        benchmark::Counter((childrenMilliseconds() - before) / static_cast<double>(state.iterations()));
}

/// The peak resident memory of one run, in MiB, from wait4.
double peakMiB(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("could not run " + program);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

void BM_CorvelVerify(benchmark::State& state) {
    const Fixture& f = fixture();
    timed(state, f.corvel, {"--cwd", f.verifyProject.string(), "verify"});
    state.counters["files"] = bench::componentCount * bench::filesPerComponent;
}

void BM_Sha256sumCheck(benchmark::State& state) {
    const Fixture& f = fixture();
    timed(state, "/usr/bin/sha256sum", {"--check", "--quiet", f.sums.string()});
}

void BM_CorvelDiff10000Lines(benchmark::State& state) {
    const Fixture& f = fixture();
    timed(state, f.corvel, {"--cwd", f.diffProject.string(), "diff", "lines"});
}

void BM_GnuDiff10000Lines(benchmark::State& state) {
    const Fixture& f = fixture();
    timed(state, "/usr/bin/diff", {"-u", f.registryLines.string(), f.localLines.string()}, 1);
}

void BM_CorvelDiff1MiBReplaced(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::vector<std::string> arguments = {"--cwd", f.diffProject.string(), "diff", "mebibyte"};
    timed(state, f.corvel, arguments);
    state.counters["peak_MiB"] = peakMiB(f.corvel, arguments);
}

void BM_GnuDiff1MiBReplaced(benchmark::State& state) {
    const Fixture& f = fixture();
    timed(state, "/usr/bin/diff", {"-u", f.registryBig.string(), f.localBig.string()}, 1);
}

void BM_CorvelVersion(benchmark::State& state) {
    timed(state, fixture().corvel, {"--version"});
}

void BM_True(benchmark::State& state) {
    timed(state, "/bin/true", {});
}

BENCHMARK(BM_CorvelVerify)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256sumCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelDiff10000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GnuDiff10000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelDiff1MiBReplaced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GnuDiff1MiBReplaced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvelVersion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_True)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
