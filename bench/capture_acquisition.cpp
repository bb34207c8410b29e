// The synchronised capture's load on an acquisition: the simulated camera records 640 × 480 at
// 30 frames per second on its own thread while the simulated Q7 box, in real time, runs one input
// at 100 000 points per second (10 µs, its whole memory of 32 000 points per run). Each run must
// bring all its points, in a median time no more than 20 % above the same runs without the camera
// (counters "run_filme_sur_duree" and "run_seul_sur_duree", over the run's own duration: the link
// and the machine add their share to both), and the recording must keep every frame the camera
// gives over the whole benchmark (counters "images" and "images_attendues").
#include "drivers/usb/acquisition_q7.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "sim/boitierq7simule.h"
#include "sim/camerasimulee.h"
#include "video/capturevideo.h"

#include "puits_evenements.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

static void BM_CaptureDurantAcquisitionQ7(benchmark::State& state) {
    // The camera's conversion warnings would hide the results.
    av_log_set_level(AV_LOG_ERROR);
    THorlogeSimulee horloge(true);
    auto boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
    boite->Sources[0] = TSourceSignal::FaitSinus(4.0, 1000.0);
    DefinirHorlogeQ7(&horloge);
    DefinirFabriqueFTDI([boite] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
    char modele[] = "/tmp/pirox-bench-capture-XXXXXX";
    const std::string dossier = mkdtemp(modele) ? modele : "/tmp";
    TCaptureVideo camera;
    camera.SetFabrique([](int32_t) { return std::make_unique<TCameraSimulee>(); });
    camera.FPS = 30;
    camera.LargeurDemandee = 640;
    camera.HauteurDemandee = 480;
    camera.NomFichier_CaptureVideo = dossier + "/capture.avi";
    {
        ComPtr<TCarte_Q7> carte = TCarte::Creer<TCarte_Q7>();
        ComPtr<TPuitsEvenements> puits = TExceptionCOM::Create<TPuitsEvenements>();
        OleCheck(carte->Set_Events(puits.Get()));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        IAcquisition* acq = nullptr;
        OleCheck(carte->Acquisition(&acq));
        const int32_t n = 32000;
        const double te = 10;
        TSafeArrayDouble x(n), y(n);
        OleCheck(acq->OrdreVoie_Vide());
        OleCheck(acq->OrdreVoie_Ajoute(0));
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(0, &e));
        OleCheck(e->Set_DataX(&x));
        OleCheck(e->Set_DataY(&y));
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(te));
        // One run, its duration over the run's own time (the points it asked for at te); false when
        // points are missing.
        auto run = [&](std::vector<double>& rapports) {
            OleCheck(acq->Preparer());
            const auto t0 = std::chrono::steady_clock::now();
            int32_t lus = 0;
            OleCheck(acq->Start(&lus));
            const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            rapports.push_back(duree / (n * te * 1e-6));
            return lus == n;
        };
        auto mediane = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        std::vector<double> seul, filme;
        bool complet = present;
        // The same runs without the camera first: the link's and the machine's own share.
        for (int k = 0; k < 5 && complet; ++k) complet = run(seul);
        if (!present || !camera.Connect()) {
            state.SkipWithError("boîtier ou caméra simulés absents");
        } else {
            camera.PrepareCapture();
            camera.StartCapture();
            const auto debut = std::chrono::steady_clock::now();
            for (auto _ : state)
                if (!run(filme)) complet = false;
            camera.StopCapture();
            const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
            const double attendues = 30 * (total - camera.DeltaT() / 1000);
            const double avec = mediane(filme), sans = mediane(seul);
            state.counters["images"] = static_cast<double>(camera.ImagesEcrites());
            state.counters["images_attendues"] = attendues;
            state.counters["run_filme_sur_duree"] = avec;
            state.counters["run_seul_sur_duree"] = sans;
            char detail[200];
            if (!complet) {
                state.SkipWithError("points perdus");
            } else if (camera.ImagesEcrites() + 1.5 < attendues) {
                std::snprintf(detail, sizeof detail, "images perdues : %llu écrites pour %.1f attendues",
                              static_cast<unsigned long long>(camera.ImagesEcrites()), attendues);
                state.SkipWithError(detail);
            } else if (avec > 1.2 * sans) {
                std::snprintf(detail, sizeof detail,
                              "période de l'acquisition non tenue : un run filmé dure %.2f fois sa durée, "
                              "%.2f sans la caméra",
                              avec, sans);
                state.SkipWithError(detail);
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
        OleCheck(carte->Set_Events(nullptr));
    }
    camera.Disconnect();
    std::filesystem::remove_all(dossier);
    LibererFTDI();
    DefinirFabriqueFTDI(nullptr);
    DefinirHorlogeQ7(nullptr);
}
BENCHMARK(BM_CaptureDurantAcquisitionQ7)->Unit(benchmark::kMillisecond)->Iterations(10);
