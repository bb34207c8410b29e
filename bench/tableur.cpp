// Speed of the spreadsheet: 20 formula columns over 100 000 rows, each column computed from the
// previous one, recomputed whole beside muparser evaluating the same formulas over the same columns
// (goal: at most 2 times), and the 2 000 000 formula cells filled beside one recomputation of them
// (goal: at most 2 times), typed one cell at a time, pasted from one cell over each column and placed
// one call a column; the filling also over 20 000 rows.
#include "banc.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/tableur.h"
#include "shared/traitement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef PIROX_MUPARSER
#include <muParser.h>
#endif

namespace {

double Secondes(std::chrono::steady_clock::time_point debut) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Processor time of the whole process (every thread), in seconds.
double TempsProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int32_t kLignesDefaut = 100'000;
constexpr int kColonnes = 20;

std::string GuidTexte(const TGUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3,
                  g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}

// Curve C0 holds values; C1..C20 each hold the formula "C(k-1)*2+1" on every row.
struct TTableurBanc {
    void* melvane = nullptr;
    void* dorvane = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ITableur> tableur;
    std::vector<ComPtr<ICourbe1D>> colonnes;
    // Seconds taken by the Set_FormuleCellule calls.
    double remplissage = 0;
    // The same in processor seconds.
    double remplissageProcesseur = 0;
    // Seconds of the first cell of each column (typed one cell at a time): its formula compiled.
    double premieres = 0;
    // The same in processor seconds.
    double premieresProcesseur = 0;
    // Rows of every column.
    int32_t lignes;

    // How the formula columns are filled.
    enum TRemplissage { Saisie, Collage, Plage };
    explicit TTableurBanc(TRemplissage mode = Saisie, int32_t n = kLignesDefaut) : lignes(n) {
        edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
        traitement = banc::Racine("libDorvane.so", &dorvane).As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), nullptr));
        OleCheck(traitement->Init(edition.Get()));
        ComPtr<ICourbes2D> courbes;
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Tableur(tableur.Put()));
        for (int k = 0; k <= kColonnes; ++k) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->CreationCourbe2D("C" + std::to_string(k), lignes, c.Put()));
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            colonnes.push_back(y);
            if (k == 0) {
                for (int32_t i = 0; i < lignes; ++i)
                    OleCheck(y->Set_Valeur(i * 0.001, i));
                continue;
            }
            TGUID g;
            OleCheck(c->Get_IDF(&g));
            const std::string idf = "Y" + GuidTexte(g);
            const std::string formule = "C" + std::to_string(k - 1) + "*2+1";
            const auto debut = std::chrono::steady_clock::now();
            const double cpu = TempsProcesseur();
            if (mode == Collage) {
                // The first cell typed, copied and pasted over the rest of the column.
                OleCheck(tableur->Set_FormuleCellule(idf, 0, formule));
                OleCheck(tableur->Copier(idf, 0, 0));
                OleCheck(tableur->Coller(idf, 1, lignes - 1, WB_FALSE));
            } else if (mode == Plage) {
                // The whole column in one call, as the formula field places it.
                int32_t premier = 0, dernier = 0;
                OleCheck(tableur.As<ITableurPlage>()->Set_FormulePlage(idf, 0, lignes - 1, formule, WB_FALSE,
                                                                       &premier, &dernier));
            } else {
                OleCheck(tableur->Set_FormuleCellule(idf, 0, formule));
                premieres += Secondes(debut);
                premieresProcesseur += TempsProcesseur() - cpu;
                for (int32_t i = 1; i < lignes; ++i)
                    OleCheck(tableur->Set_FormuleCellule(idf, i, formule));
            }
            remplissage += Secondes(debut);
            remplissageProcesseur += TempsProcesseur() - cpu;
        }
    }
    ~TTableurBanc() {
        colonnes.clear();
        tableur = nullptr;
        traitement->CleanBeforeNil();
        edition->CleanBeforeNil();
        traitement = nullptr;
        edition = nullptr;
        dlclose(dorvane);
        dlclose(melvane);
    }
};

// Elapsed and processor seconds (the fastest of each).
struct TDuree {
    double ecoulee = 1e9, processeur = 1e9;
    template <class F> void Mesure(F&& f) {
        const double cpu = TempsProcesseur();
        const auto debut = std::chrono::steady_clock::now();
        f();
        ecoulee = std::min(ecoulee, Secondes(debut));
        processeur = std::min(processeur, TempsProcesseur() - cpu);
    }
};

// The fastest of a few full recomputations.
TDuree Recalcul(TTableurBanc& banc) {
    TDuree d;
    for (int k = 0; k < 5; ++k)
        d.Mesure([&] { OleCheck(banc.tableur->MAJ()); });
    return d;
}

#ifdef PIROX_MUPARSER
// The same formulas over the same columns by muparser's bulk evaluation: the fastest pass.
TDuree Muparser(int32_t lignes) {
    std::vector<std::vector<double>> c(kColonnes + 1, std::vector<double>(lignes));
    for (int32_t i = 0; i < lignes; ++i)
        c[0][static_cast<size_t>(i)] = i * 0.001;
    std::vector<mu::Parser> p(kColonnes);
    for (int k = 1; k <= kColonnes; ++k) {
        const std::string nom = "C" + std::to_string(k - 1);
        p[static_cast<size_t>(k - 1)].DefineVar(nom, c[static_cast<size_t>(k - 1)].data());
        p[static_cast<size_t>(k - 1)].SetExpr(nom + "*2+1");
    }
    TDuree d;
    for (int passe = 0; passe < 5; ++passe)
        d.Mesure([&] {
            for (int k = 1; k <= kColonnes; ++k)
                p[static_cast<size_t>(k - 1)].Eval(c[static_cast<size_t>(k)].data(), lignes);
            benchmark::DoNotOptimize(c.back().data());
        });
    return d;
}
#endif

// Elapsed times compared, and the processor time of every thread (muparser shares its bulk evaluation
// among threads), which a loaded machine disturbs less.
void BM_TableurRecalculComplet(benchmark::State& state) {
    TTableurBanc banc;
    for (auto _ : state) {
        OleCheck(banc.tableur->MAJ());
        double v = 0;
        OleCheck(banc.colonnes.back()->Get_Valeur(banc.lignes - 1, &v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * banc.lignes * kColonnes);
    const double cellules = static_cast<double>(banc.lignes) * kColonnes;
    const TDuree recalcul = Recalcul(banc);
    state.counters["ns_par_cellule"] = recalcul.ecoulee / cellules * 1e9;
#ifdef PIROX_MUPARSER
    const TDuree reference = Muparser(banc.lignes);
    state.counters["ns_muparser"] = reference.ecoulee / cellules * 1e9;
    state.counters["rapport_muparser"] = recalcul.ecoulee / reference.ecoulee;
    state.counters["rapport_muparser_processeur"] = recalcul.processeur / reference.processeur;
#endif
}
BENCHMARK(BM_TableurRecalculComplet)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling the formula cells one call each (first argument 0), by pasting the first cell of each
// column over the column (1) or one call a column (2), beside one recomputation of them; the second
// argument is the number of rows.
void BM_TableurRemplissage(benchmark::State& state) {
    double remplissage = 0, remplissageProcesseur = 0, premieres = 0, premieresProcesseur = 0;
    TDuree recalcul;
    for (auto _ : state) {
        TTableurBanc banc(static_cast<TTableurBanc::TRemplissage>(state.range(0)),
                          static_cast<int32_t>(state.range(1)));
        remplissage = banc.remplissage;
        remplissageProcesseur = banc.remplissageProcesseur;
        premieres = banc.premieres;
        premieresProcesseur = banc.premieresProcesseur;
        state.PauseTiming();
        recalcul = Recalcul(banc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1) * kColonnes);
    state.counters["s_remplissage"] = remplissage;
    if (state.range(0) == TTableurBanc::Saisie) {
        state.counters["s_premieres_cellules"] = premieres;
        state.counters["s_premieres_cellules_processeur"] = premieresProcesseur;
        // Processor time of each cell after the first of its column.
        state.counters["ns_cellule_suivante"] = (remplissageProcesseur - premieresProcesseur) /
                                                (static_cast<double>(state.range(1) - 1) * kColonnes) * 1e9;
    }
    state.counters["s_recalcul"] = recalcul.ecoulee;
    state.counters["rapport_recalcul"] = remplissage / recalcul.ecoulee;
    state.counters["rapport_recalcul_processeur"] = remplissageProcesseur / recalcul.processeur;
}
BENCHMARK(BM_TableurRemplissage)
    ->ArgsProduct({{0, 1, 2}, {kLignesDefaut, 20'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
