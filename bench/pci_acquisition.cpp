// A run of the PCI card, 8 inputs x 10 000 points at its shortest period, on the simulated card with
// every word available at once: the host's own cost of a run (engine and acquisition object, events
// included) must stay under 200 ms of processor time.
#include "drivers/pci/acquisition_pci.h"
#include "drivers/pci/carte_pci.h"
#include "sim/pci/cartepcisimulee.h"

#include "puits_evenements.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static void BM_RunPCI8x10000(benchmark::State& state) {
    auto sim = std::make_shared<TCartePCISimulee>(TCartePCISimulee::Immediate);
    for (size_t i = 0; i < 8; ++i)
        sim->Signaux[i] = TSourceSignal::FaitSinus(4.0, 1000.0 * (i + 1));
    DefinirAccesPCI(sim);
    {
        ComPtr<TCarte_PCI> carte = TCarte::Creer<TCarte_PCI>();
        ComPtr<TPuitsEvenements> puits = TExceptionCOM::Create<TPuitsEvenements>();
        OleCheck(carte->Set_Events(puits.Get()));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        if (!present) state.SkipWithError("carte simulée absente");
        IAcquisition* acq = nullptr;
        OleCheck(carte->Acquisition(&acq));
        const int32_t n = 10000;
        std::vector<std::unique_ptr<TSafeArrayDouble>> tableaux;
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v = 0; v < 8; ++v) {
            OleCheck(acq->OrdreVoie_Ajoute(v));
            IEntrees* e = nullptr;
            OleCheck(carte->Entrees(v, &e));
            tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
            OleCheck(e->Set_DataX(tableaux.back().get()));
            tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
            OleCheck(e->Set_DataY(tableaux.back().get()));
        }
        double te = 0;
        OleCheck(acq->DureeTeMin(8, 0, &te));
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(te));
        for (auto _ : state) {
            OleCheck(acq->Preparer());
            int32_t lus = 0;
            OleCheck(acq->Start(&lus));
            if (lus != n) state.SkipWithError("run incomplet");
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * 8);
        OleCheck(carte->Set_Events(nullptr));
    }
    DefinirAccesPCI(nullptr);
}
BENCHMARK(BM_RunPCI8x10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
