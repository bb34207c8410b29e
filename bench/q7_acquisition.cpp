// A fast run of the Q7 card, 4 inputs x 8 000 points (what the box's memory of 32 000 words holds),
// on the simulated box with its link delays at zero: the host's own cost of a run, events included,
// must stay under 50 ms.
#include "drivers/usb/acquisition_q7.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "sim/boitierq7simule.h"

#include "puits_evenements.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static void BM_RunRapideQ7(benchmark::State& state) {
    THorlogeSimulee horloge;
    auto boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
    boite->TempsOctet = 0;
    boite->Latence = 0;
    for (size_t i = 0; i < 4; ++i)
        boite->Sources[i] = TSourceSignal::FaitSinus(4.0, 1000.0 * (i + 1));
    DefinirHorlogeQ7(&horloge);
    DefinirFabriqueFTDI([boite] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
    {
        ComPtr<TCarte_Q7> carte = TCarte::Creer<TCarte_Q7>();
        ComPtr<TPuitsEvenements> puits = TExceptionCOM::Create<TPuitsEvenements>();
        OleCheck(carte->Set_Events(puits.Get()));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        if (!present) state.SkipWithError("boîtier simulé absent");
        IAcquisition* acq = nullptr;
        OleCheck(carte->Acquisition(&acq));
        const int32_t n = 8000;
        std::vector<std::unique_ptr<TSafeArrayDouble>> tableaux;
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v = 0; v < 4; ++v) {
            OleCheck(acq->OrdreVoie_Ajoute(v));
            IEntrees* e = nullptr;
            OleCheck(carte->Entrees(v, &e));
            tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
            OleCheck(e->Set_DataX(tableaux.back().get()));
            tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
            OleCheck(e->Set_DataY(tableaux.back().get()));
        }
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(40));
        for (auto _ : state) {
            OleCheck(acq->Preparer());
            int32_t lus = 0;
            OleCheck(acq->Start(&lus));
            if (lus != n) state.SkipWithError("run incomplet");
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * 4);
        OleCheck(carte->Set_Events(nullptr));
    }
    LibererFTDI();
    DefinirFabriqueFTDI(nullptr);
    DefinirHorlogeQ7(nullptr);
}
BENCHMARK(BM_RunRapideQ7)->Unit(benchmark::kMillisecond);
