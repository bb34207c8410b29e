// Timed runs of 4 inputs through the acquisition library, on the Q7 card of the driver library over
// the simulated box (link delays at zero, simulated clock), into the curves of the real document
// library, with the notifications of the runs. The box holds 32 000 points in its memory, so 4
// inputs run 8 000 points at a time: 12 runs a measure, 96 000 points per input. Goal: at least
// 20 million points a second (items per second below). Every call on the box goes through a
// stopwatch: "part_simulateur" is the share of the time spent inside the simulated box,
// "appels_par_point" the calls the driver makes on it per point.
#include "banc.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/moteurkaltoq7.h"
#include "drivers/usb/q7.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "sim/boitierq7simule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {
// Receives the document's callbacks during the runs. It does next to nothing in each, so that the
// time measured stays that of the libraries and the driver.
class TRappel : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    int64_t Notifications = 0;
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t) noexcept override {
        ++Notifications;
        return S_OK;
    }
    // Answers 0 at once, so that no run waits for a user; the other outputs are left as the caller
    // set them.
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse, WordBool*,
                              std::string*, int32_t*) noexcept override {
        if (reponse) *reponse = 0;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
};

// The simulated box behind a stopwatch: the time spent in its calls, and their number.
class TBoitierChronometre final : public IPeripheriqueFTDI {
public:
    explicit TBoitierChronometre(std::shared_ptr<IPeripheriqueFTDI> b) : FBoite(std::move(b)) {}
    // Real time, not the simulated clock's. Both totals grow from the first call on, so the
    // benchmark sets them back to zero once the card is ready.
    std::chrono::nanoseconds Duree{0};
    int64_t Appels = 0;

    FT_STATUS Open(int i) override { return Mesure([&] { return FBoite->Open(i); }); }
    FT_STATUS OpenEx(const char* d, uint32_t f) override { return Mesure([&] { return FBoite->OpenEx(d, f); }); }
    FT_STATUS Close() override { return Mesure([&] { return FBoite->Close(); }); }
    FT_STATUS Read(uint8_t* b, uint32_t n, uint32_t* lus) override {
        return Mesure([&] { return FBoite->Read(b, n, lus); });
    }
    FT_STATUS Write(const uint8_t* b, uint32_t n, uint32_t* e) override {
        return Mesure([&] { return FBoite->Write(b, n, e); });
    }
    FT_STATUS SetBaudRate(uint32_t b) override { return Mesure([&] { return FBoite->SetBaudRate(b); }); }
    FT_STATUS SetDataCharacteristics(uint8_t b, uint8_t s, uint8_t p) override {
        return Mesure([&] { return FBoite->SetDataCharacteristics(b, s, p); });
    }
    FT_STATUS SetFlowControl(uint16_t f, uint8_t on, uint8_t off) override {
        return Mesure([&] { return FBoite->SetFlowControl(f, on, off); });
    }
    FT_STATUS SetRts() override { return Mesure([&] { return FBoite->SetRts(); }); }
    FT_STATUS SetChars(uint8_t a, uint8_t b, uint8_t c, uint8_t d) override {
        return Mesure([&] { return FBoite->SetChars(a, b, c, d); });
    }
    FT_STATUS Purge(uint32_t m) override { return Mesure([&] { return FBoite->Purge(m); }); }
    FT_STATUS SetTimeouts(uint32_t l, uint32_t e) override { return Mesure([&] { return FBoite->SetTimeouts(l, e); }); }
    FT_STATUS GetQueueStatus(uint32_t* n) override { return Mesure([&] { return FBoite->GetQueueStatus(n); }); }
    FT_STATUS CyclePort() override { return Mesure([&] { return FBoite->CyclePort(); }); }
    FT_STATUS EE_Program(const TProgrammeEEPROMFTDI& p) override {
        return Mesure([&] { return FBoite->EE_Program(p); });
    }
    FT_STATUS SetLatencyTimer(uint8_t ms) override { return Mesure([&] { return FBoite->SetLatencyTimer(ms); }); }

private:
    // Each forwarded call passes here, so a new method of the interface must too, or it would be
    // missing from both totals. The status is returned unchanged: the driver sees the box's own
    // errors. The totals are plain members, hence meant for calls made one at a time.
    template <class F> FT_STATUS Mesure(F f) {
        const auto debut = std::chrono::steady_clock::now();
        const FT_STATUS s = f();
        Duree += std::chrono::steady_clock::now() - debut;
        ++Appels;
        return s;
    }
    std::shared_ptr<IPeripheriqueFTDI> FBoite;
};

} // namespace

static void BM_CourseQ7DansLeDocument(benchmark::State& state) {
    // With 32 000 points of memory this gives 8 000 per input and run. One iteration thus brings 8
    // 000 * 12 * 4 = 384 000 points, which the goal of 20 million a second allows 19.2 ms for.
    const int32_t points = Q7_MEMOIRE_POINTS / 4, courses = 12;
    // The handles are declared outside the block below, because the libraries may be closed only
    // after the block has released the objects they created.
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
        // The document gets no processing service here, only the callback that counts its
        // notifications.
        OleCheck(edition->Init(nullptr, rappel.Get()));
        OleCheck(manager->Init(edition.Get(), nullptr));

        THorlogeSimulee horloge;
        auto boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        // With both delays at zero the box adds only its own computing time, which the stopwatch
        // reports apart.
        boite->TempsOctet = 0;
        boite->Latence = 0;
        for (size_t i = 0; i < 4; ++i)
            boite->Sources[i] = TSourceSignal::FaitSinus(4.0, 100.0 * (i + 1));
        // The driver receives the address of a local clock, so it must be withdrawn before this
        // block ends.
        DefinirHorlogeQ7(&horloge);
        auto chrono = std::make_shared<TBoitierChronometre>(boite);
        // The factory hands out the same stopwatch at each call: whatever the driver opens, its
        // calls add to the totals read after the loop.
        DefinirFabriqueFTDI([chrono] { return std::shared_ptr<IPeripheriqueFTDI>(chrono); });
        ComPtr<TCarte_Q7> q7 = TCarte::Creer<TCarte_Q7>();
        ComPtr<ICarte> carte(static_cast<ICarte_Q7*>(q7.Get()));
        OleCheck(carte->InitG(edition.Get(), nullptr, 0));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        OleCheck(manager->ChangementCarte(carte.Get()));
        ComPtr<IAcquisition> acq;
        OleCheck(carte->Acquisition(acq.Put()));
        // Four bits set, one per input, in keeping with the division of the memory by 4 above.
        OleCheck(manager->ParametreAcquisition(0b1111, TC_TemporelAvance, 0, -1, -1, WB_FALSE, "", "", -1,
                                               false, 0));
        OleCheck(acq->Set_NombreDePoint(points));
        OleCheck(acq->Set_DureeEchantillonnage(10.0));
        std::chrono::nanoseconds total{0};
        // Setting up the card has already made calls on the box; they must not count in the
        // figures per point.
        chrono->Duree = {};
        chrono->Appels = 0;
        for (auto _ : state) {
            // Timed apart from the library's own measure, to have a total that can be divided into
            // the time spent in the box.
            const auto debut = std::chrono::steady_clock::now();
            for (int32_t k = 0; k < courses; ++k) {
                int32_t lus = 0;
                OleCheck(manager->Start(&lus));
                // The count returned is per input: a full run gives 8 000, not 32 000.
                if (lus != points) state.SkipWithError("course incomplète");
            }
            total += std::chrono::steady_clock::now() - debut;
        }
        // Points of all four inputs together, as for the items processed: 10 iterations make 3.84
        // million.
        const double npoints = static_cast<double>(state.iterations()) * points * courses * 4;
        // For example 5 ms inside the box out of 20 ms of runs gives 0.25. The test avoids a
        // division by zero when no run was timed.
        state.counters["part_simulateur"] =
            total.count() > 0 ? static_cast<double>(chrono->Duree.count()) / static_cast<double>(total.count()) : 0;
        state.counters["appels_par_point"] = static_cast<double>(chrono->Appels) / npoints;
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * points * courses * 4);
        // A total over all iterations, not a rate, and never reset: notifications sent during the
        // set-up are included.
        state.counters["notifications"] = static_cast<double>(rappel->Notifications);
        // The order matters. The manager and the card are cleaned while the document they were
        // initialised with still exists, then the card's pointers are dropped before the link is
        // freed. The factory and the clock are withdrawn while the local clock is still alive, and
        // the document is cleaned last.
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
    // The smart pointers are gone by now. Closing a library earlier would unmap the code that
    // their release still has to run.
    dlclose(bibAcquisition);
    dlclose(bibDocument);
}
BENCHMARK(BM_CourseQ7DansLeDocument)->Unit(benchmark::kMillisecond);
