// Reading a registry of 50 components through the registry client: the index,
// then each manifest and its file, all verified. Once from a local directory
// and once from the local HTTPS test server through a warm cache (the index is
// downloaded on every run, everything else comes from the cache).

#include <benchmark/benchmark.h>

#include <memory>

#include "cli/Cancellation.h"
#include "client/CachingRegistrySource.h"
#include "client/HTTPRegistrySource.h"
#include "client/LocalDirectorySource.h"
#include "client/RegistryClient.h"
#include "support/HttpsTestServer.h"
#include "support/TestRegistry.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

constexpr int components = 50;

struct Published {
    test::TempDir directory;
    test::TestRegistry registry{directory.path()};
    Published() {
        for (int i = 0; i < components; ++i) {
            const std::map<std::string, std::string> files{
                {"VelinButton.swift", std::string(4096, static_cast<char>('a' + i % 26))}};
            registry.add(test::TestRegistry::manifestOf("velin-c" + std::to_string(i), "1.0.0", files),
                         files);
        }
        registry.publish();
    }
};

void readEverything(benchmark::State& state, const RegistryClient& client) {
    for (auto _ : state) {
        const RegistryIndex index = client.index();
        for (const auto& entry : index.items) {
            const ComponentManifest manifest = client.manifest(entry.id, std::nullopt, index);
            for (const auto& file : manifest.files)
                benchmark::DoNotOptimize(client.file(file, manifest));
        }
    }
    state.counters["per_component"] = benchmark::Counter(
        components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void LocalDirectory(benchmark::State& state) {
    const Published published;
    const RegistryClient client(std::make_shared<LocalDirectorySource>(published.directory.path()),
                                std::nullopt);
    readEverything(state, client);
}
BENCHMARK(LocalDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

void HttpsThroughWarmCache(benchmark::State& state) {
    const Published published;
    const test::TempDir cacheRoot;
    const test::HttpsTestServer server(published.directory.path());
    CancellationToken token;
    auto upstream = std::make_shared<HTTPRegistrySource>(server.baseURL(), 20.0, token, server.caFile());
    const RegistryClient client(std::make_shared<CachingRegistrySource>(upstream, cacheRoot.path(), false),
                                std::nullopt);
    // Warm the cache.
    const RegistryIndex index = client.index();
    for (const auto& entry : index.items) {
        const ComponentManifest manifest = client.manifest(entry.id, std::nullopt, index);
        for (const auto& file : manifest.files)
            client.file(file, manifest);
    }
    readEverything(state, client);
}
BENCHMARK(HttpsThroughWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvel
