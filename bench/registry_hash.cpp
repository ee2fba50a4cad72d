// SHA-256 through RegistryHash against OpenSSL's EVP interface called
// directly, and the content digest of a large file list.

#include "registry/RegistryHash.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// 104,857,600 bytes, a multiple of 8, so the loop below fills every byte.
constexpr std::size_t hundredMiB = 100u << 20;

const std::string& largeInput() {
    // Built once on first call and shared by both SHA-256 benchmarks, outside their timing loops;
    // seed 1 makes the bytes identical on every run.
    static const std::string bytes = [] {
        std::string b(hundredMiB, '\0');
        std::mt19937_64 random(1);
        // Writes one 64-bit word per step, in host byte order; the bound stops before a partial
        // word.
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
            const uint64_t word = random();
            std::copy_n(reinterpret_cast<const char*>(&word), 8, b.data() + i);
        }
        return b;
    }();
    return bytes;
}

void sha256RegistryHash(benchmark::State& state) {
    const std::string& bytes = largeInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(corvel::RegistryHash::sha256(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(sha256RegistryHash)->Unit(benchmark::kMillisecond);

void sha256EvpDirect(benchmark::State& state) {
    const std::string& bytes = largeInput();
    // Large enough for any EVP digest; SHA-256 fills 32 bytes and sets length to 32.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(sha256EvpDirect)->Unit(benchmark::kMillisecond);

// Example: i = 100 gives Sources/Component3/File100.swift with size 3100; paths spread over 97
// directories, and each hash is the SHA-256 of the path text.
std::vector<corvel::ManifestFile> records(std::size_t count) {
    std::vector<corvel::ManifestFile> files;
    std::mt19937 random(2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path =
            "Sources/Component" + std::to_string(i % 97) + "/File" + std::to_string(i) + ".swift";
        files.push_back({path, corvel::RegistryHash::sha256(path), static_cast<int64_t>(i * 31)});
    }
    // Seed 2 leaves the list out of path order, but in the same order on every run.
    std::shuffle(files.begin(), files.end(), random);
    return files;
}

void contentDigest5000(benchmark::State& state) {
    const auto files = records(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(corvel::RegistryHash::contentDigest(files));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}
BENCHMARK(contentDigest5000)->Unit(benchmark::kMicrosecond);

} // namespace
