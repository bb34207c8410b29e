// Timed runs of 4 inputs x 100 000 points through the acquisition library, on the Q7 card of the
// driver library over the simulated box (link delays at zero, simulated clock), into the curves of
// the real document library, with the notifications of the runs. The box counts the points of one
// run on 16 bits, so the 100 000 points of each input come as 4 runs of 25 000. Goal: at least
// 5 million points a second (items per second below).
#include "banc.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "sim/boitierq7simule.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
class TRappel : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    int64_t Notifications = 0;
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t) noexcept override {
        ++Notifications;
        return S_OK;
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse, WordBool*,
                              std::string*, int32_t*) noexcept override {
        if (reponse) *reponse = 0;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
};

} // namespace

static void BM_CourseQ7DansLeDocument(benchmark::State& state) {
    const int32_t points = 25000, courses = 4;
    void* bibDocument = nullptr;
    void* bibAcquisition = nullptr;
    {
        ComPtr<IEdition> edition = banc::Racine("libMelvane.so", &bibDocument).As<IEdition>();
        ComPtr<IManagerAcquisition> manager =
            banc::Racine("libSurnevo.so", &bibAcquisition).As<IManagerAcquisition>();
        if (!edition || !manager) {
            state.SkipWithError("bibliothèques introuvables");
            return;
        }
        ComPtr<TRappel> rappel = TExceptionCOM::Create<TRappel>();
        OleCheck(edition->Init(nullptr, rappel.Get()));
        OleCheck(manager->Init(edition.Get(), nullptr));

        THorlogeSimulee horloge;
        auto boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        boite->TempsOctet = 0;
        boite->Latence = 0;
        for (size_t i = 0; i < 4; ++i)
            boite->Sources[i] = TSourceSignal::FaitSinus(4.0, 100.0 * (i + 1));
        DefinirHorlogeQ7(&horloge);
        DefinirFabriqueFTDI([boite] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
        ComPtr<TCarte_Q7> q7 = TCarte::Creer<TCarte_Q7>();
        ComPtr<ICarte> carte(static_cast<ICarte_Q7*>(q7.Get()));
        OleCheck(carte->InitG(edition.Get(), nullptr, 0));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        OleCheck(manager->ChangementCarte(carte.Get()));
        ComPtr<IAcquisition> acq;
        OleCheck(carte->Acquisition(acq.Put()));
        OleCheck(manager->ParametreAcquisition(0b1111, TC_TemporelAvance, 0, -1, -1, WB_FALSE, "", "", -1,
                                               false, 0));
        OleCheck(acq->Set_NombreDePoint(points));
        OleCheck(acq->Set_DureeEchantillonnage(10.0));
        for (auto _ : state) {
            for (int32_t k = 0; k < courses; ++k) {
                int32_t lus = 0;
                OleCheck(manager->Start(&lus));
                if (lus != points) state.SkipWithError("course incomplète");
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * points * courses * 4);
        state.counters["notifications"] = static_cast<double>(rappel->Notifications);
        OleCheck(manager->CleanBeforeNil());
        OleCheck(carte->CleanBeforeNil());
        acq = nullptr;
        carte = nullptr;
        q7 = nullptr;
        LibererFTDI();
        DefinirFabriqueFTDI(nullptr);
        DefinirHorlogeQ7(nullptr);
        manager = nullptr;
        OleCheck(edition->CleanBeforeNil());
    }
    dlclose(bibAcquisition);
    dlclose(bibDocument);
}
BENCHMARK(BM_CourseQ7DansLeDocument)->Unit(benchmark::kMillisecond);
