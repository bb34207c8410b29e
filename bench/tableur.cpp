// Speed of the spreadsheet: 20 formula columns over 100 000 rows, each column computed from the
// previous one, recomputed whole (goal: under 300 ms).
#include "banc.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/tableur.h"
#include "shared/traitement.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLignes = 100'000;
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

    TTableurBanc() {
        edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
        traitement = banc::Racine("libDorvane.so", &dorvane).As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), nullptr));
        OleCheck(traitement->Init(edition.Get()));
        ComPtr<ICourbes2D> courbes;
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Tableur(tableur.Put()));
        for (int k = 0; k <= kColonnes; ++k) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->CreationCourbe2D("C" + std::to_string(k), kLignes, c.Put()));
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            colonnes.push_back(y);
            if (k == 0) {
                for (int32_t i = 0; i < kLignes; ++i)
                    OleCheck(y->Set_Valeur(i * 0.001, i));
                continue;
            }
            TGUID g;
            OleCheck(c->Get_IDF(&g));
            const std::string idf = "Y" + GuidTexte(g);
            const std::string formule = "C" + std::to_string(k - 1) + "*2+1";
            for (int32_t i = 0; i < kLignes; ++i)
                OleCheck(tableur->Set_FormuleCellule(idf, i, formule));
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

void BM_TableurRecalculComplet(benchmark::State& state) {
    TTableurBanc banc;
    for (auto _ : state) {
        OleCheck(banc.tableur->MAJ());
        double v = 0;
        OleCheck(banc.colonnes.back()->Get_Valeur(kLignes - 1, &v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * kLignes * kColonnes);
}
BENCHMARK(BM_TableurRecalculComplet)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
