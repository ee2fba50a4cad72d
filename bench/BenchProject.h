#pragma once
// The projects that the whole-process benchmarks run the corvel binary in: the
// bench registry, an initialised empty project and a copy of it with every
// component installed, in a temporary directory removed at the end. The
// binary is the one beside the running benchmark.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "BenchRegistry.h"

namespace corvel::bench {

inline void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

inline std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text.append(path.string()).push_back('\'');
    return text;
}

struct BenchProject {
    BenchProject() : directory(freshDirectory()) {
        namespace fs = std::filesystem;
        corvel = fs::read_symlink("/proc/self/exe").parent_path() / "corvel";
        publishRegistry(directory / "registry", false);
        for (int c = 0; c < componentCount; ++c)
            ids.append(" ").append(componentId(c));
        fs::create_directories(directory / "empty/Sources/App");
        shell("echo '// swift-tools-version:6.0' > " + quoted(directory / "empty/Package.swift"));
        shell(quoted(corvel) + " --cwd " + quoted(directory / "empty") +
              " init --registry ../registry >/dev/null");
        fs::copy(directory / "empty", directory / "installed", fs::copy_options::recursive);
        shell(quoted(corvel) + " --cwd " + quoted(directory / "installed") + " add" + ids + " >/dev/null");
    }
    ~BenchProject() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

    std::filesystem::path directory;
    std::filesystem::path corvel;
    /// The component ids, each after a blank.
    std::string ids;
};

/// The one project of a benchmark program, made on first use.
inline BenchProject& benchProject() {
    static BenchProject instance;
    return instance;
}

} // namespace corvel::bench
