// Decoding a theme file at the size limit (262,144 bytes): a current file and
// a legacy one, whose conversion copies the parsed document. Most of each
// file is an extra key of small records, ignored by decoding but parsed and
// walked for its depth.
//
// Encoding: the largest built-in theme.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "kit/VelinThemeCodec.h"

namespace {
using corvel::VelinThemeCodec;

/// A theme file of exactly the size limit that opens with `head`.
std::string fileAtLimit(const std::string& head) {
    const std::string record =
        R"({"author":"someone","text":"a note that an editor keeps beside the theme"},)";
    std::string text = head + R"(,"notes":[)";
    const std::size_t closing = 2;
    while (text.size() + record.size() + closing + 1 <= VelinThemeCodec::maximumBytes) {
        text += record;
    }
    text.pop_back();
    text += "]}";
    text.insert(text.size() - 1, VelinThemeCodec::maximumBytes - text.size(), ' ');
    if (text.size() != VelinThemeCodec::maximumBytes) {
        throw std::logic_error("the bench file is not at the limit");
    }
    return text;
}

const std::string kColours = R"({"primary":"#0B5CAD","accent":"#0E7490","background":"#F7FAFC",)"
                             R"("surface":"#EAF1F7","textPrimary":"#0F1B2A","textSecondary":"#3D4F63"})";

void BM_DecodeCurrentFileAtLimit(benchmark::State& state) {
    const std::string file = fileAtLimit(R"({"schemaVersion":1,"id":"harbor","name":"Harbor","light":)" +
                                         kColours + R"(,"dark":)" + kColours);
    VelinThemeCodec::decode(file);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VelinThemeCodec::decode(file));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * VelinThemeCodec::maximumBytes);
}
BENCHMARK(BM_DecodeCurrentFileAtLimit);

void BM_DecodeLegacyFileAtLimit(benchmark::State& state) {
    const std::string file =
        fileAtLimit(R"({"id":"harbor","name":"Harbor","cornerRadius":10,"colors":)" + kColours);
    VelinThemeCodec::decode(file);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VelinThemeCodec::decode(file));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * VelinThemeCodec::maximumBytes);
}
BENCHMARK(BM_DecodeLegacyFileAtLimit);

void BM_EncodeLargestBuiltInTheme(benchmark::State& state) {
    const auto& themes = corvel::VelinTheme::builtIn();
    const auto largest = std::ranges::max_element(
        themes, {}, [](const corvel::VelinTheme& theme) { return VelinThemeCodec::encode(theme).size(); });
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = VelinThemeCodec::encode(*largest);
        bytes += file.size();
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(largest->id.rawValue);
}
BENCHMARK(BM_EncodeLargestBuiltInTheme);

} // namespace
