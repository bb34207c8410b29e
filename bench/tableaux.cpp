// New value columns: 40 arrays (20 columns' abscissas and values) made, filled with the missing value,
// written once as a computation does, then freed; beside the same writes into memory already present.
#include "shared/safearray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
constexpr int kTableaux = 40;

void Ecrit(double* v, size_t n) {
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) * 2 + 1;
}

void BM_ColonnesNeuves(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<TSafeArrayDouble>> colonnes;
        for (int k = 0; k < kTableaux; ++k) {
            colonnes.push_back(std::make_unique<TSafeArrayDouble>(n));
            Ecrit(colonnes.back()->Data(), n);
        }
        benchmark::DoNotOptimize(colonnes.back()->Data()[n - 1]);
    }
    state.SetBytesProcessed(state.iterations() * kTableaux * static_cast<int64_t>(n * sizeof(double)));
}
BENCHMARK(BM_ColonnesNeuves)->Arg(20'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The reference: the missing value then the values written into arrays kept from one round to the next.
void BM_ReferenceColonnesPresentes(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<std::vector<double>> colonnes(kTableaux, std::vector<double>(n));
    for (auto _ : state) {
        for (auto& c : colonnes) {
            std::fill(c.begin(), c.end(), NaNPirox);
            Ecrit(c.data(), n);
        }
        benchmark::DoNotOptimize(colonnes.back()[n - 1]);
    }
    state.SetBytesProcessed(state.iterations() * kTableaux * static_cast<int64_t>(n * sizeof(double)));
}
BENCHMARK(BM_ReferenceColonnesPresentes)->Arg(20'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
} // namespace
