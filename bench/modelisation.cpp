// Speed of the modelling engine on long records, side by side with MINPACK's lmdif on the same data
// and start with the model written by hand in C (goal: the project's fit within 2× of it).
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/modelenl.h"
#include "core/base/numerique/parametre.h"

#include <benchmark/benchmark.h>
#include <cminpack.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A damped sine of n points (10 000 by default) over 10 s with a little noise.
TCourbeFit SinusAmorti(int n = 10000) {
    TCourbeFit s;
    std::mt19937 g(3);
    for (int i = 0; i < n; ++i) {
        const double x = i * (10.0 / n);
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

// The program's own estimate of the damped sine: Yo, Ym, Fo (fixed), m, Phi.
TCollectionParametre Estimation(const TCourbeFit& s, const std::string& formule) {
    TCollectionParametre p;
    TCourbeFit cible;
    bool direct = false;
    TModeleNL::Estimer(s, cible, 0, 0, p, 0, formule, 14, 4, s.Count(), s.Count() - 1, 0, direct);
    return p;
}

// The 4-parameter fit alone, from the estimate, through the formula compiled once.
void BM_SinusAmortiProjet(benchmark::State& state) {
    InitListeModeles();
    const TCourbeFit s = SinusAmorti(static_cast<int>(state.range(0)));
    const std::string formule = FormuleModele(14, 0, "", false);
    const TCollectionParametre depart = Estimation(s, formule);
    for (auto _ : state) {
        TCollectionParametre p;
        for (int i = 0; i < depart.Count(); ++i)
            p.AjouteParametre()->Assign(*depart.Parametre(i));
        TCourbeFit cible;
        const TResultatFit r =
            TModeleNL::Execute(s, cible, 0, 0, p, formule, 14, p.Count(), s.Count(), s.Count() - 1, 0);
        if (!r.Valide) state.SkipWithError("fit not valid");
        benchmark::DoNotOptimize(cible.Y.data());
    }
}
BENCHMARK(BM_SinusAmortiProjet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

struct TSinusC {
    const TCourbeFit* s;
    double fo;
};

// Yo + Ym·exp(−m·2π·Fo·x)·sin(2π·Fo·x + Phi), Fo fixed; x = (Yo, Ym, m, Phi).
int ResidusSinusAmorti(void* p, int m, int, const double* x, double* fvec, int) {
    const auto& d = *static_cast<TSinusC*>(p);
    const double w = 2 * M_PI * d.fo;
    for (int i = 0; i < m; ++i) {
        const double t = d.s->X[static_cast<size_t>(i)];
        fvec[i] = d.s->Y[static_cast<size_t>(i)] - (x[0] + x[1] * std::exp(-x[2] * w * t) * std::sin(w * t + x[3]));
    }
    return 0;
}

// lmdif on the same data and start, with the same tolerances as the project's fit.
void BM_SinusAmortiLmdif(benchmark::State& state) {
    InitListeModeles();
    const TCourbeFit s = SinusAmorti(static_cast<int>(state.range(0)));
    const TCollectionParametre depart = Estimation(s, FormuleModele(14, 0, "", false));
    auto valeur = [&](const char* nom) {
        for (int i = 0; i < depart.Count(); ++i)
            if (depart.Parametre(i)->Nom == nom) return depart.Parametre(i)->ValeurInitial;
        return 0.0;
    };
    TSinusC d{&s, valeur("Fo")};
    const int m = s.Count(), n = 4;
    std::vector<double> fvec(static_cast<size_t>(m)), fjac(static_cast<size_t>(m) * n), diag(n), qtf(n), wa1(n),
        wa2(n), wa3(n), wa4(static_cast<size_t>(m));
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        std::vector<double> x = {valeur("Yo"), valeur("Ym"), valeur("m"), valeur("Phi")};
        int nfev = 0;
        const int info = lmdif(ResidusSinusAmorti, &d, m, n, x.data(), fvec.data(), 1e-10, 1e-10, 0, 100000, 0,
                               diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(),
                               wa2.data(), wa3.data(), wa4.data());
        if (info < 1 || info > 4) state.SkipWithError("lmdif did not converge");
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_SinusAmortiLmdif)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
