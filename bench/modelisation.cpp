// Speed of the modelling engine on long records.
#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/modelenl.h"
#include "processing/modelisation/parametre.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// A damped sine of 10 000 points with a little noise.
TCourbeFit SinusAmorti() {
    TCourbeFit s;
    std::mt19937 g(3);
    for (int i = 0; i < 10000; ++i) {
        const double x = i * 1e-3;
        const double bruit = (static_cast<double>(g()) / 4294967296.0 - 0.5) * 0.04;
        s.X.push_back(x);
        s.Y.push_back(0.5 + 2 * std::exp(-0.02 * 2 * M_PI * 1.5 * x) * std::sin(2 * M_PI * 1.5 * x + 0.4) +
                      bruit);
    }
    return s;
}

// Goal: under 100 ms for the estimate and the 4-parameter fit it starts (the frequency stays fixed).
void BM_SinusAmortiDepuisEstimation(benchmark::State& state) {
    InitListeModeles();
    const TCourbeFit s = SinusAmorti();
    const std::string formule = FormuleModele(14, 0, "", false);
    for (auto _ : state) {
        TCollectionParametre p;
        TCourbeFit cible;
        bool direct = false;
        TModeleNL::Estimer(s, cible, 0, 0, p, 0, formule, 14, 4, s.Count(), s.Count() - 1, 0, direct);
        const TResultatFit r =
            TModeleNL::Execute(s, cible, 0, 0, p, formule, 14, p.Count(), s.Count(), s.Count() - 1, 0);
        if (!r.Valide) state.SkipWithError("fit not valid");
        benchmark::DoNotOptimize(cible.Y.data());
    }
}
BENCHMARK(BM_SinusAmortiDepuisEstimation)->Unit(benchmark::kMillisecond);

} // namespace
