// Reading and converting 10,000,000 samples from the simulated RX4 box's FIFO, in 512-byte blocks,
// through the register engine and the access layer: under 1 s.
#include "drivers/rx4/moteurregistrekaltorx4.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

static void BM_LectureFifoRX4(benchmark::State& state) {
    THorlogeSimulee horloge;
    TBoitierRX4Simule boitier(horloge, true);
    boitier.JournalActif(false);
    for (int i = 0; i < 4; ++i) boitier.DefinirSignal(i, TSourceSignal::FaitSinus(2 + i, 50));
    char modele[] = "/tmp/pirox-bench-rx4-XXXXXX";
    const std::string dossier = mkdtemp(modele) ? modele : "";
    DefinirFabriqueDriverRX4([&] {
        TReglagesRX4 r;
        r.DossierVerrous = dossier + "/verrous";
        return std::make_unique<TRX4_Driver>(boitier, boitier, horloge, r);
    });
    constexpr int64_t kEchantillons = 10'000'000;
    {
        TMoteurRegistreKaltoRX4 moteur;
        // Four inputs at 5 µs: about as fast as the host takes the blocks on the simulated link.
        moteur.PreparerAcquisition(5e-6, 1000, TTabVoieActive{true, true, true, true}, TTabCanDifferentiel{},
                                   TTabTypeGain{}, -1);
        moteur.SetModePermanent(true);
        for (auto _ : state) {
            moteur.StartAcquisitionEmission(true, false, false);
            double somme = 0;
            uint16_t brut = 0;
            for (int64_t k = 0; k < kEchantillons; ++k) {
                const int voie = static_cast<int>(k & 3);
                if (!moteur.LireUnPoint(&brut, voie)) {
                    state.SkipWithError(("lecture interrompue : " + moteur.MessageErreurLecture()).c_str());
                    break;
                }
                somme += moteur.EA_BinToVolt(brut, voie, TG_10v, false);
            }
            benchmark::DoNotOptimize(somme);
        }
    }
    DefinirFabriqueDriverRX4({});
    std::error_code erreur;
    if (!dossier.empty()) std::filesystem::remove_all(dossier, erreur);
    state.SetItemsProcessed(state.iterations() * kEchantillons);
}
BENCHMARK(BM_LectureFifoRX4)->Unit(benchmark::kMillisecond)->Iterations(3);
