// A graph holding 200 000 acquisition markers (as opened from a sibling-program file): the markers
// drawn once with the whole graph (goal: under a second), and the graph's menu opened once (its
// marker submenu filled; 42 s when it held one item per marker).
#include "banc.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "shared/marqueurs.h"

#include <QMenu>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int NbMarqueurs = 200'000;

struct Environnement : banc::TDocument {
    Environnement() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        ReglagesGraphe().MarqueurAcquisition = true;
        ReglagesGraphe().FctMarqueurAcquisition = true;
        frame = std::make_unique<TFrameGraphique2D>();
        frame->resize(1600, 1000);
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
        frame->AffectePlage(0, 500, -1, 1, -1, 1, false, false);
        // Four recordings of 50 000 markers 10 ms apart, only the last shown, as the sibling's file
        // reader leaves them.
        OleCheck(edition->Marqueurs(marqueurs.Put()));
        for (int r = 0; r < 4; ++r)
            for (int m = 0; m < NbMarqueurs / 4; ++m) {
                int32_t index = -1;
                OleCheck(marqueurs->Ajoute(&index));
                ComPtr<IMarqueur> mq;
                OleCheck(marqueurs->Get_Marqueur(index, mq.Put()));
                OleCheck(mq->Set_Nom("Acq" + std::to_string(r + 1) + "_M" + std::to_string(m + 1)));
                OleCheck(mq->Set_Temps((10 * m + r) / 1000.0));
                OleCheck(mq->Set_AfficheSurGraphique(frame->Get_IDF(), ToWordBool(r == 3)));
            }
        frame->GereFonctionDispo(true);
    }
    ~Environnement() {
        frame.reset();
        marqueurs = nullptr;
        DefinitServicesGraphe(nullptr, nullptr);
    }
    ComPtr<IMarqueurs> marqueurs;
    std::unique_ptr<TFrameGraphique2D> frame;
};

Environnement& Env() {
    static Environnement e;
    return e;
}

// The graph laid out and drawn whole, its markers with it.
void BM_GrapheTrace200000Marqueurs(benchmark::State& state) {
    Environnement& e = Env();
    for (auto _ : state) {
        e.frame->Resize();
        e.frame->TraceTotal();
    }
}
BENCHMARK(BM_GrapheTrace200000Marqueurs)->Unit(benchmark::kMillisecond);

// The graph's menu about to show, its marker submenu filled.
void BM_GrapheMenu200000Marqueurs(benchmark::State& state) {
    Environnement& e = Env();
    for (auto _ : state) {
        emit e.frame->PopupMenuGeneral->aboutToShow();
        benchmark::DoNotOptimize(e.frame->Marqueurdacquisition1->actions().size());
    }
}
BENCHMARK(BM_GrapheMenu200000Marqueurs)->Unit(benchmark::kMillisecond);

} // namespace
