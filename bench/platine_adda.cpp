// The converter study board at full speed on the simulated RX4 box: a permanent automatic run of
// successive approximations into the document's four curves, 10,000 conversions per second or more.
// The board posts no event of its own: its pumping hook only counts its calls here.
#include "app/rx4/platineadda.h"
#include "banc.h"
#include "drivers/rx4/rx4.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

static void BM_ConversionsApproximations(benchmark::State& state) {
    constexpr int kConversions = 20000;
    THorlogeSimulee horloge;
    TBoitierRX4Simule boitier(horloge, true);
    boitier.JournalActif(false);
    TPlatineADDASimulee p;
    p.Branchee = true;
    p.Entree = 1.7;
    boitier.DefinirPlatine(p);
    char modele[] = "/tmp/pirox-bench-platine-XXXXXX";
    const std::string dossier = mkdtemp(modele) ? modele : "";
    DefinirFabriqueDriverRX4([&] {
        TReglagesRX4 r;
        r.DossierVerrous = dossier + "/verrous";
        return std::make_unique<TRX4_Driver>(boitier, boitier, horloge, r);
    });
    {
        banc::TDocument doc;
        TPlatineADDA platine;
        int resultats = 0;
        int pompes = 0;
        platine.Environnement.Courbes = [&] { return doc.courbes; };
        platine.Environnement.Horloge = &horloge;
        platine.Environnement.Avertir = [&](int32_t, int32_t, const std::string& idf, int32_t type) {
            if (type == 17 && idf == platine.ListeGuid()[2]) ++resultats;
        };
        platine.Environnement.TraiterMessages = [&] {
            ++pompes;
            if (resultats >= kConversions && platine.MachineConvertion() != MC_Idle)
                platine.SetMachineConvertion(MC_FinSouhaite);
        };
        platine.CreationDesCourbe();
        platine.ForcemajCarte();
        platine.LectureEtatVorsa(false);
        if (!platine.Present()) state.SkipWithError("platine absente");
        platine.SetAlgorithme(TA_Approximation);
        platine.SetVitesse(100);
        platine.SetModePermanent(true);
        for (auto _ : state) {
            resultats = 0;
            platine.StartStopNextSequence();
            if (resultats < kConversions) state.SkipWithError("run interrompu");
        }
        state.counters["pompes par conversion"] = static_cast<double>(pompes) / (state.iterations() * kConversions);
    }
    DefinirFabriqueDriverRX4({});
    std::error_code erreur;
    if (!dossier.empty()) std::filesystem::remove_all(dossier, erreur);
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_ConversionsApproximations)->Unit(benchmark::kMillisecond)->Iterations(2);
