// The kit's text look-ups as a view asks for them: one key's text in the
// user's language and in a named localisation (tables already read), a text
// formatted with its arguments, and the identifier of every catalogue name.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "kit/VelinComponentCatalog.h"
#include "kit/VelinL10n.h"

namespace {
using corvel::ResourceBundle;
using corvel::VelinL10n;

const ResourceBundle& shippedBundle() {
    static const ResourceBundle bundle = *ResourceBundle::open(
        std::filesystem::path(CORVEL_SOURCE_DIR) / "src/kit/resources" / ResourceBundle::folderName);
    ResourceBundle::useForTesting(&bundle);
    return bundle;
}

void BM_TextInCurrentLanguage(benchmark::State& state) {
    shippedBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(VelinL10n::string(VelinL10n::Key::moreActions));
}
BENCHMARK(BM_TextInCurrentLanguage);

void BM_TextInLocalization(benchmark::State& state) {
    shippedBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(VelinL10n::string(VelinL10n::Key::moreActions, "fr"));
}
BENCHMARK(BM_TextInLocalization);

void BM_FormattedText(benchmark::State& state) {
    shippedBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VelinL10n::string(VelinL10n::Key::charactersOfLimit, {int64_t{120}, int64_t{500}}));
}
BENCHMARK(BM_FormattedText);

void BM_CatalogueIdentifiers(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& entry : corvel::VelinComponentCatalog::all())
            benchmark::DoNotOptimize(corvel::VelinComponentCatalog::identifier(entry.name));
}
BENCHMARK(BM_CatalogueIdentifiers);

void BM_UnicodeIdentifier(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(corvel::VelinComponentCatalog::identifier("ÉtéÀNoëlVelinOTPField"));
}
BENCHMARK(BM_UnicodeIdentifier);

} // namespace
