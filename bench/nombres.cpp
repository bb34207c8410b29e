// Number texts and CRC-32: every cell, display and axis label goes through the formatter, and curve
// checksums run over whole value arrays.
#include "core/base/texte/base64crc.h"
#include "core/base/texte/fctarrondie.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times number formatting and parsing, identifier text, CRC-32 and Base64. Inputs are built before
// the timed loop, and the small ones are cycled through a table with an index mask. Values come
// from a generator with a fixed seed, so each benchmark starts from the same sequence: a mantissa
// from -10 to 10 times a power of ten from -12 to 12, for example 5 and -12 giving 5e-12.
std::vector<double> Valeurs(size_t n) {
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> m(-10, 10);
    std::uniform_int_distribution<int> e(-12, 12);
    std::vector<double> v(n);
    for (double& x : v) x = m(gen) * std::pow(10.0, e(gen));
    return v;
}

void BM_NotationIngenieur(benchmark::State& state) {
    TFctArrondie f;
    // The first argument, 0 here and 1 in BM_NotationHybride, is the one setting that separates
    // the two benchmarks; keep the others equal so that their times compare.
    f.Applique(0, false, 4, 3, -3, 4, 1e-16);
    const auto v = Valeurs(1024);
    size_t i = 0;
    // The mask wraps the index only because the table size is a power of two: 1024 & 1023 is 0
    // again.
    for (auto _ : state) benchmark::DoNotOptimize(f.Notation(v[i++ & 1023], false, 0, true, false, -1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotationIngenieur);

void BM_NotationHybride(benchmark::State& state) {
    TFctArrondie f;
    f.Applique(1, false, 4, 3, -3, 4, 1e-16);
    const auto v = Valeurs(1024);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.Notation(v[i++ & 1023], false, 0, true, false, -1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotationHybride);

// The braced text of identifiers (every curve, display and unit is named by one); range(0) 1 times
// the printf formatting of the same text beside it.
void BM_GuidTexte(benchmark::State& state) {
    std::vector<TGUID> guids(256);
    for (TGUID& g : guids) g = CreeGuid();
    size_t i = 0;
    if (state.range(0) == 0) {
        for (auto _ : state) benchmark::DoNotOptimize(GUIDToString(guids[i++ & 255]));
    } else {
        for (auto _ : state) {
            const TGUID& g = guids[i++ & 255];
            // 38 characters with braces and dashes, plus the final zero, take 39 bytes.
            char buf[40];
            std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3,
                          g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
            benchmark::DoNotOptimize(std::string(buf));
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuidTexte)->Arg(0)->Arg(1);

void BM_FloatToStr(benchmark::State& state) {
    const auto v = Valeurs(1024);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(FloatToStr(v[i++ & 1023], ','));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_StrToFloatSecurise(benchmark::State& state) {
    const auto v = Valeurs(1024);
    std::vector<std::string> textes;
    // The texts are made ahead with a decimal comma, so the loop times parsing alone.
    for (double x : v) textes.push_back(FloatToStr(x, ','));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(StrToFloatSecurise(textes[i++ & 1023]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToFloatSecurise);

// Checksum of a curve's values (8 bytes per point).
void BM_Crc32(benchmark::State& state) {
    const auto v = Valeurs(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32MiseAJour(0xFFFFFFFFu, v.data(), v.size() * sizeof(double)));
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(sizeof(double)));
}
BENCHMARK(BM_Crc32)->Arg(1000)->Arg(1 << 20);

void BM_Base64(benchmark::State& state) {
    std::string d(static_cast<size_t>(state.range(0)), 'x');
    // Each pass encodes and decodes, but the plain size is counted once below, so the rate is that
    // of the round trip. 65536 bytes are 3 × 21845 + 1, so the last Base64 group is incomplete.
    for (auto _ : state) benchmark::DoNotOptimize(Base64DecodeChaine(Base64EncodeChaine(d)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64)->Arg(64 << 10);

} // namespace
