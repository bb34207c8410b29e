// Speed of a formula compiled once and evaluated over whole columns: "3*sin(2*pi*50*t)*exp(-t/0.1)+U"
// over one million rows, beside the same expression written by hand in C++ and beside muparser's bulk
// evaluation. Goals: faster than muparser, within 2× of the hand-written loop. The CPU column counts
// every thread of the process (the compiled formula and muparser share long evaluations among
// threads), so that the work compares alike on a loaded machine.
#include "processing/formules/formulecompilee.h"
#include "processing/formules/parser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#ifdef PIROX_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr size_t kLignes = 1'000'000;

struct TColonnes {
    std::vector<double> t, u, r;
    TColonnes() : t(kLignes), u(kLignes), r(kLignes) {
        for (size_t i = 0; i < kLignes; ++i) {
            t[i] = static_cast<double>(i) / kLignes;
            u[i] = 0.2 * std::sin(3 * t[i]);
        }
    }
};

void BM_FormuleCompilee(benchmark::State& state) {
    TColonnes c;
    TMonParser p;
    double* t = p.SetVariable("T", 0);
    double* u = p.SetVariable("U", 0);
    p.SetExpression("3*SIN(2*PI*50*T)*EXP(-T/0.1)+U");
    parser_etat::ModeRadian() = true;
    for (auto _ : state) {
        TFormuleCompilee f(p, {t, u});
        const double* entrees[] = {c.t.data(), c.u.data()};
        f.Evaluer(entrees, c.r.data(), kLignes);
        benchmark::DoNotOptimize(c.r.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLignes));
}
BENCHMARK(BM_FormuleCompilee)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_BoucleEcriteALaMain(benchmark::State& state) {
    TColonnes c;
    for (auto _ : state) {
        for (size_t i = 0; i < kLignes; ++i)
            c.r[i] = 3 * std::sin(2 * M_PI * 50 * c.t[i]) * std::exp(-c.t[i] / 0.1) + c.u[i];
        benchmark::DoNotOptimize(c.r.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLignes));
}
BENCHMARK(BM_BoucleEcriteALaMain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

#ifdef PIROX_MUPARSER
void BM_Muparser(benchmark::State& state) {
    TColonnes c;
    mu::Parser p;
    p.DefineVar("t", c.t.data());
    p.DefineVar("U", c.u.data());
    p.SetExpr("3*sin(2*_pi*50*t)*exp(-t/0.1)+U");
    for (auto _ : state) {
        p.Eval(c.r.data(), static_cast<int>(kLignes));
        benchmark::DoNotOptimize(c.r.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLignes));
}
BENCHMARK(BM_Muparser)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

} // namespace
