// Reading and writing a registry-sized document (about 1 MiB, 700 entries)
// through the bounded reader, the typed decoder and the canonical writer.

#include <benchmark/benchmark.h>

#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

// A local typed shape of one file record. decode reads the three required fields.
struct File {
    std::string path;
    std::string sha256;
    int64_t bytes;
    static File decode(const JSONDecoder& json) {
        return {json.requiredString("path"), json.requiredString("sha256"), json.requiredInt("bytes")};
    }
};

// One index entry. Only category is optional; every other field is required, down to the nested
// file list.
struct Entry {
    std::string id;
    std::string version;
    std::string name;
    std::string description;
    std::optional<std::string> category;
    std::vector<std::string> dependencies;
    std::map<std::string, std::string> minimumOS;
    std::vector<File> files;
    static Entry decode(const JSONDecoder& json) {
        return {json.requiredString("id"),
                json.requiredString("version"),
                json.requiredString("name"),
                json.requiredString("description"),
                json.optionalString("category"),
                json.required<std::vector<std::string>>("dependencies"),
                json.required<std::map<std::string, std::string>>("minimumOS"),
                json.required<std::vector<File>>("files")};
    }
};

struct Index {
    int64_t schemaVersion;
    std::vector<Entry> items;
    // Reads schemaVersion and the item list, both required.
    static Index decode(const JSONDecoder& json) {
        return {json.requiredInt("schemaVersion"), json.required<std::vector<Entry>>("items")};
    }
};

constexpr int kEntries = 700;

// Builds the document as a JSONValue tree: 700 entries, each with four files and a 390-character
// description.
JSONValue makeIndex() {
    JSONValue::Array items;
    for (int i = 0; i < kEntries; ++i) {
        const std::string id = "component-" + std::to_string(i);
        JSONValue::Array files;
        for (int f = 0; f < 4; ++f) {
            files.push_back(
                JSONValue::object({{"path", "Sources/" + id + "/File" + std::to_string(f) + ".swift"},
                                   {"sha256", std::string(64, "0123456789abcdef"[(i + f) % 16])},
                                   {"bytes", 1000 + i * 7 + f}}));
        }
        items.push_back(JSONValue::object({
            {"id", id},
            {"version", "1." + std::to_string(i % 10) + ".0"},
            {"name", "Component " + std::to_string(i)},
            {"description", std::string(390, 'd')},
            {"category", i % 3 == 0 ? JSONValue() : JSONValue("forms")},
            {"dependencies", JSONValue::strings({"base", "layout-" + std::to_string(i % 5)})},
            {"minimumOS", JSONValue::object({{"ios", "17.0"}, {"macos", "14.0"}})},
            {"files", std::move(files)},
        }));
    }
    return JSONValue::object({{"schemaVersion", 1}, {"items", std::move(items)}});
}

const std::string& document() {
    // Encoded once on first call, so the benchmarks below time none of the building.
    static const std::string bytes = RegistryJSON::encode(makeIndex());
    return bytes;
}

void decodeIndex(benchmark::State& state) {
    const std::string& bytes = document();
    for (auto _ : state) {
        // Runs the full typed decode into Index inside the byte bound.
        Index index =
            RegistryJSON::decode<Index>(bytes, "The registry index", RegistryJSON::maximumDocumentBytes);
        benchmark::DoNotOptimize(index);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["documentBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(decodeIndex)->Unit(benchmark::kMillisecond);

void parseTreeOnly(benchmark::State& state) {
    const std::string& bytes = document();
    for (auto _ : state) {
        // Reads the same bytes only into a JSONValue tree, without the typed step that decodeIndex
        // adds.
        JSONValue tree = RegistryJSON::parse(bytes, "The registry index", RegistryJSON::maximumDocumentBytes);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(parseTreeOnly)->Unit(benchmark::kMillisecond);

void encodeIndex(benchmark::State& state) {
    // The tree is built once outside the loop, so only encoding is timed.
    const JSONValue tree = makeIndex();
    for (auto _ : state) {
        std::string bytes = RegistryJSON::encode(tree);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(encodeIndex)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvel
