// Reading a registry index of about 1 MiB with 700 entries: the bounded JSON
// decoding, the validation, and both together as the registry client does them.

#include <benchmark/benchmark.h>

#include <string>

#include "registry/RegistryHash.h"
#include "registry/RegistryIndex.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryValidator.h"

namespace {

using namespace corvel;

// With themeCount, 512 + 188 = 700 entries.
constexpr std::size_t itemCount = 512;
constexpr std::size_t themeCount = 188;
// The same byte bound is used both to size the document and to decode it.
constexpr int64_t limit = RegistryJSON::maximumDocumentBytes;

// Components get category "controls" and themes none. Versions run 1.0.0 to 1.(rows-1).0, each
// with a manifest path under its folder and a hash of id plus version. rows must be at least 1,
// because latest is taken from the last row.
RegistryIndexEntry entry(const std::string& id, const std::string& folder, std::size_t rows) {
    RegistryIndexEntry e{id,
                         "Name of " + id,
                         folder == "components" ? "custom-velin" : "theme",
                         folder == "components" ? std::optional<std::string>("controls") : std::nullopt,
                         "A summary of " + id + " that says what it is for.",
                         "",
                         {}};
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string version = "1." + std::to_string(r) + ".0";
        e.versions.push_back({version, folder + "/" + id + "/" + version + "/manifest.json",
                              RegistryHash::sha256(id + version)});
    }
    e.latest = e.versions.back().version;
    return e;
}

RegistryIndex indexWithRows(std::size_t rows) {
    RegistryIndex index{1, "Corvel", "https://example.invalid/kit", "MIT", {}, {}};
    for (std::size_t i = 0; i < itemCount; ++i)
        index.items.push_back(entry("velin-component-" + std::to_string(i), "components", rows));
    for (std::size_t i = 0; i < themeCount; ++i)
        index.themes.push_back(entry("velin-theme-" + std::to_string(i), "themes", rows));
    return index;
}

/// The canonical bytes of an index of 700 entries that comes as close to the 1 MiB limit as
/// whole version rows allow.
const std::string& document() {
    // The lambda runs once; every later call returns the stored bytes.
    static const std::string bytes = [] {
        const RegistryIndex index = indexWithRows(1);
        const int64_t base = static_cast<int64_t>(RegistryJSON::encode(index).size());
        // The growth from one to two rows per entry, divided by the 700 entries, gives the average
        // bytes of one row. For example, 300,000 bytes growing to 440,000 gives 200 bytes per row.
        const int64_t perRow = (static_cast<int64_t>(RegistryJSON::encode(indexWithRows(2)).size()) - base) /
                               (itemCount + themeCount);
        // Extra rows round-robin over the entries, fewer each time the document is still too large.
        for (int64_t extra = (limit - base) / perRow; extra > 0; extra -= 16) {
            RegistryIndex filled = index;
            for (int64_t i = 0; i < extra; ++i) {
                const auto n = static_cast<std::size_t>(i);
                auto& e =
                    n % 2 == 0 ? filled.items[(n / 2) % itemCount] : filled.themes[(n / 2) % themeCount];
                // The 2.i.0 versions cannot collide with the 1.x.0 rows.
                const std::string version = "2." + std::to_string(i) + ".0";
                e.versions.push_back({version, "components/" + e.id + "/" + version + "/manifest.json",
                                      RegistryHash::sha256(version)});
            }
            std::string out = RegistryJSON::encode(filled);
            // Returns the first attempt that fits. Otherwise extra drops by 16 rows and the whole
            // copy is rebuilt from index.
            if (static_cast<int64_t>(out.size()) <= limit)
                return out;
        }
        // Reached only when no positive row count fits; this gives the one-row document.
        return RegistryJSON::encode(index);
    }();
    return bytes;
}

void counters(benchmark::State& state) {
    state.counters["bytes"] = static_cast<double>(document().size());
    // Bytes processed is the iteration count times the document size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void decodeIndex(benchmark::State& state) {
    const std::string& bytes = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(RegistryJSON::decode<RegistryIndex>(bytes, "The registry index", limit));
    counters(state);
}
BENCHMARK(decodeIndex)->Unit(benchmark::kMillisecond);

void validateIndex(benchmark::State& state) {
    // Decoding happens once outside the loop, so only validation is timed. The version rows are
    // counted only for the counters below.
    const RegistryIndex index = RegistryJSON::decode<RegistryIndex>(document(), "The registry index", limit);
    std::size_t rows = 0;
    for (const auto& e : index.items)
        rows += e.versions.size();
    for (const auto& e : index.themes)
        rows += e.versions.size();
    for (auto _ : state)
        RegistryValidator::validate(index);
    counters(state);
    state.counters["entries"] = static_cast<double>(index.items.size() + index.themes.size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(validateIndex)->Unit(benchmark::kMillisecond);

void decodeAndValidateIndex(benchmark::State& state) {
    const std::string& bytes = document();
    for (auto _ : state) {
        // Each iteration decodes and then validates a fresh index, the two steps in the order the
        // client uses them.
        const RegistryIndex index = RegistryJSON::decode<RegistryIndex>(bytes, "The registry index", limit);
        RegistryValidator::validate(index);
        benchmark::DoNotOptimize(index);
    }
    counters(state);
}
BENCHMARK(decodeAndValidateIndex)->Unit(benchmark::kMillisecond);

} // namespace
