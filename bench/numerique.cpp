// Speed of the processing library's numeric kernels on long records.
#include "processing/filtres/filtretempsreel.h"
#include "processing/fourier/fastfourier.h"
#include "processing/mesures/detectionperiode.h"
#include "processing/noyaux/derivees.h"
#include "processing/noyaux/integrales.h"
#include "processing/noyaux/lissagebezier.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace {
// Times derivative, integral, smoothing, spectrum, filter and measurement kernels on one synthetic
// record, with a bare FFTW run as the yardstick for the spectrum. Each benchmark builds its Signal
// and its output arrays before the loop, so neither the sines nor these allocations are timed.
// Results are handed to DoNotOptimize so that the compiler cannot drop the work. Most records have
// a million points; the two Fourier benchmarks use 2^20 so that their times compare.
constexpr int kMillion = 1000000;

// Abscissas step by 1e-4, so a million points span about 100 and hold some 5000 periods of the
// main sine, 200 points each. The weaker sine at 1234 has about 8 points per period, well under
// the sampling limit of 5000.
struct Signal {
    std::vector<double> x, y;
    explicit Signal(int n) : x(n), y(n) {
        for (int i = 0; i < n; ++i) {
            x[i] = i * 1e-4;
            y[i] = std::sin(2 * M_PI * 50 * x[i]) + 0.1 * std::sin(2 * M_PI * 1234 * x[i]);
        }
    }
};

// Goal: under 50 ms.
void BM_Derivee(benchmark::State& state) {
    Signal s(kMillion);
    std::vector<double> d(kMillion);
    for (auto _ : state) {
        // The record's own abscissas are passed again as the places where the derivative is
        // wanted, hence an output as long as the input.
        DeriveesAuxAbscisses(kMillion, s.x.data(), s.y.data(), d.data(), s.x.data(), kMillion, 3);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_Derivee)->Unit(benchmark::kMillisecond);

// Goal: under 50 ms.
void BM_IntegraleCumulee(benchmark::State& state) {
    Signal s(kMillion);
    std::vector<double> d(kMillion);
    for (auto _ : state) {
        IntegraleCumulee(kMillion, s.x.data(), s.y.data(), d.data());
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_IntegraleCumulee)->Unit(benchmark::kMillisecond);

// Goal: under 50 ms.
void BM_LissageBezier(benchmark::State& state) {
    Signal s(kMillion);
    std::vector<double> sx(kMillion), sy(kMillion);
    for (auto _ : state) {
        LissageBezier(kMillion, s.x.data(), s.y.data(), kMillion, sx.data(), sy.data(),
                      static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(sy.data());
    }
}
BENCHMARK(BM_LissageBezier)->Arg(19)->Arg(25)->Unit(benchmark::kMillisecond);

// Goal: within 1.5 times FFTW's own execution time for the same size (BM_FFTWSeul).
void BM_Spectre(benchmark::State& state) {
    const int N = 1 << 20;
    Signal s(N);
    std::vector<double> sx(N), sy(N);
    for (auto _ : state) {
        // Only the ordinates are passed, so the step 1e-4 must stay equal to the one Signal uses.
        CalculSpectre(N, s.y.data(), 1e-4, SpectreAmplitude, static_cast<int>(state.range(0)), 0, sx.data(),
                      sy.data());
        benchmark::DoNotOptimize(sy.data());
    }
}
BENCHMARK(BM_Spectre)->Arg(FenetreAucune)->Arg(FenetreVonHann)->Unit(benchmark::kMillisecond);

// FFTW alone: the transform of 2^20 real samples, the plan made once outside the timing.
void BM_FFTWSeul(benchmark::State& state) {
    const int N = 1 << 20;
    Signal s(N);
    double* entree = fftw_alloc_real(N);
    // A real transform of N samples has N / 2 + 1 distinct complex terms, here 524289.
    fftw_complex* sortie = fftw_alloc_complex(N / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(N, entree, sortie, FFTW_ESTIMATE);
    // The input is filled after planning because FFTW planners may overwrite the arrays, depending
    // on the flags. The plan keeps both pointers, so fftw_execute needs no arguments but the plan.
    for (int i = 0; i < N; ++i)
        entree[i] = s.y[i];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(sortie);
    }
    fftw_destroy_plan(plan);
    fftw_free(entree);
    fftw_free(sortie);
}
BENCHMARK(BM_FFTWSeul)->Unit(benchmark::kMillisecond);

// Goal: under 20 ms.
void BM_Filtrage(benchmark::State& state) {
    Signal s(kMillion);
    std::vector<double> sx(kMillion), sy(kMillion);
    for (auto _ : state) {
        FiltrerTableau(kMillion, s.x.data(), s.y.data(), 100, 0, FiltreButterworth, FiltrePasseBas, 6,
                       sx.data(), sy.data());
        benchmark::DoNotOptimize(sy.data());
    }
}
BENCHMARK(BM_Filtrage)->Unit(benchmark::kMillisecond);

// Goal: under 30 ms for frequency, extremes, means and RMS values together.
void BM_MesuresAutomatiques(benchmark::State& state) {
    Signal s(kMillion);
    for (auto _ : state) {
        // Set again on each pass, so that every iteration starts from the whole record, 0 to
        // 999999, whatever the previous one did.
        int debut = 0, fin = kMillion - 1, a = 0, b = 0;
        bool sens = false;
        const double f =
            TDetectionPeriode::E_Frequence(kMillion, s.x.data(), s.y.data(), debut, fin, sens, NAN, false);
        double moyenne, efficace;
        MoyenneEtEfficace(s.y.data(), 0, kMillion - 1, moyenne, efficace);
        const double mini = MinimumValeurs(kMillion, s.y.data()), maxi = MaximumValeurs(kMillion, s.y.data());
        const double eff = EfficaceSurPeriodes(kMillion, s.y.data(), a, b);
        // Summing the six results keeps them all in use with a single DoNotOptimize.
        benchmark::DoNotOptimize(f + moyenne + efficace + mini + maxi + eff);
    }
}
BENCHMARK(BM_MesuresAutomatiques)->Unit(benchmark::kMillisecond);
} // namespace
