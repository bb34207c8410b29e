// Speed goals of the document library: appending values one by one, sorting a curve, saving and
// reading the block of curves.
#include "banc.h"
#include "shared/courbes.h"
#include "shared/edition.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
using banc::TDocument;

ComPtr<ICourbe1D> Variable(const ComPtr<ICourbe2D>& c, bool y) {
    ComPtr<ICourbe1D> v;
    OleCheck(y ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
    return v;
}

// Appending 10 million values one by one to a variable (goal: amortised constant, under 100 ms).
void BM_AjoutUnParUn(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDocument doc;
        ComPtr<ICourbe1D> v;
        OleCheck(doc.courbes->NouvelleCourbe1D(v.Put()));
        OleCheck(v->Set_ActiveMessage(WB_FALSE));
        state.ResumeTiming();
        for (int32_t i = 0; i < n; ++i) v->Set_Valeur(i * 0.5, i);
        state.PauseTiming();
        v->CleanBeforeDestroy();
        v = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AjoutUnParUn)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Sorting a curve of 1 million points by abscissa (goal: under 150 ms).
void BM_TriCourbe(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument doc;
    ComPtr<ICourbe2D> c;
    OleCheck(doc.courbes->CreationCourbe2D("U", n, c.Put()));
    PSafeArray x = nullptr, y = nullptr;
    OleCheck(Variable(c, false)->Get_Data(&x));
    OleCheck(Variable(c, true)->Get_Data(&y));
    std::mt19937_64 alea(42);
    std::uniform_real_distribution<double> loi(-1e3, 1e3);
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < n; ++i) {
            (*x)[static_cast<size_t>(i)] = loi(alea);
            (*y)[static_cast<size_t>(i)] = i;
        }
        state.ResumeTiming();
        OleCheck(c->Trier(WB_TRUE));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TriCourbe)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

constexpr int NbCourbes = 8;

void Remplit(TDocument& doc, int32_t n) {
    std::mt19937_64 alea(7);
    std::normal_distribution<double> loi(0, 1);
    for (int k = 0; k < NbCourbes; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(doc.courbes->CreationCourbe2D("C" + std::to_string(k), n, c.Put()));
        PSafeArray x = nullptr, y = nullptr;
        OleCheck(Variable(c, false)->Get_Data(&x));
        OleCheck(Variable(c, true)->Get_Data(&y));
        for (int32_t i = 0; i < n; ++i) {
            (*x)[static_cast<size_t>(i)] = i * 1e-3;
            (*y)[static_cast<size_t>(i)] = loi(alea);
        }
    }
}

// Saving the block of 8 curves of 1 million points and reading it into another document.
void BM_SauveEtLitBlocCourbes(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument source;
    Remplit(source, n);
    for (auto _ : state) {
        TDocument cible;
        std::string bloc;
        OleCheck(source.courbes->Get_DataXML("BLOC-COURBES", &bloc));
        OleCheck(cible.courbes->Set_DataXML("BLOC-COURBES", bloc));
        benchmark::DoNotOptimize(bloc.data());
        state.PauseTiming();
        bloc.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_SauveEtLitBlocCourbes)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Reference: a plain loop writing the same hexadecimal text (goal: the block within 3 times this).
void BM_ReferenceTexteHexadecimal(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument source;
    Remplit(source, n);
    std::vector<PSafeArray> colonnes;
    for (int k = 0; k < NbCourbes; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->Get_Courbe(k, c.Put()));
        for (bool y : {false, true}) {
            PSafeArray a = nullptr;
            OleCheck(Variable(c, y)->Get_Data(&a));
            colonnes.push_back(a);
        }
    }
    for (auto _ : state) {
        std::string texte;
        for (PSafeArray a : colonnes) {
            char buf[17];
            for (size_t i = 0; i < a->Size(); ++i) {
                uint64_t b;
                std::memcpy(&b, a->Data() + i, 8);
                std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(b));
                texte.append(buf, 16);
            }
        }
        benchmark::DoNotOptimize(texte.data());
    }
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_ReferenceTexteHexadecimal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
} // namespace
