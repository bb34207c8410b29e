// A run of the PCI card, 8 inputs x 10 000 points at its shortest period, on the simulated card with
// every word available at once: the host's own cost of a run (engine and acquisition object, events
// included) must stay under 200 ms of processor time.
#include "drivers/pci/acquisition_pci.h"
#include "drivers/pci/carte_pci.h"
#include "sim/pci/cartepcisimulee.h"

#include "run_carte.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_RunPCI8x10000(benchmark::State& state) {
    auto sim = std::make_shared<TCartePCISimulee>(TCartePCISimulee::Immediate);
    for (size_t i = 0; i < 8; ++i)
        sim->Signaux[i] = TSourceSignal::FaitSinus(4.0, 1000.0 * (i + 1));
    DefinirAccesPCI(sim);
    MesureRuns<TCarte_PCI>(state, 8, 10000, 0, "carte simulée absente");
    DefinirAccesPCI(nullptr);
}
BENCHMARK(BM_RunPCI8x10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
