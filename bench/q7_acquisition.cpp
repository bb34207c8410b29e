// A fast run of the Q7 card, 4 inputs x 8 000 points (what the box's memory of 32 000 words holds),
// on the simulated box with its link delays at zero: the host's own cost of a run, events included,
// must stay under 50 ms.
#include "drivers/usb/acquisition_q7.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "sim/boitierq7simule.h"

#include "run_carte.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_RunRapideQ7(benchmark::State& state) {
    THorlogeSimulee horloge;
    auto boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
    boite->TempsOctet = 0;
    boite->Latence = 0;
    for (size_t i = 0; i < 4; ++i)
        boite->Sources[i] = TSourceSignal::FaitSinus(4.0, 1000.0 * (i + 1));
    DefinirHorlogeQ7(&horloge);
    DefinirFabriqueFTDI([boite] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
    MesureRuns<TCarte_Q7>(state, 4, 8000, 40, "boîtier simulé absent");
    LibererFTDI();
    DefinirFabriqueFTDI(nullptr);
    DefinirHorlogeQ7(nullptr);
}
BENCHMARK(BM_RunRapideQ7)->Unit(benchmark::kMillisecond);
