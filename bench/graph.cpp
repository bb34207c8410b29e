// Graph drawing speed: a full offscreen redraw of 4 curves of 1 million points at 1600 x 1000
// (goal: under 100 ms), and a live acquisition of 100 000 points a second on 4 channels (goal: one
// second of points drawn in well under a second, so that the event queue never grows, with the
// repaints coalesced to about 50 a second: counter "charge" below 1, "peintures/s" at most ~50).
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

ComPtr<IUnknown> Racine(const char* nom) {
    void* h = dlopen((std::string(PIROX_BUILD_DIR "/lib/pirox/ObjetCOM/") + nom).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    auto creer = reinterpret_cast<void (*)(IUnknown**)>(dlsym(h, "Fct_Create"));
    IUnknown* brut = nullptr;
    if (creer) creer(&brut);
    return ComPtr<IUnknown>::Attach(brut);
}

struct Environnement {
    Environnement() {
        static int argc = 1;
        static char nom[] = "bench_graph";
        static char* argv[] = {nom, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
        edition = Racine("libMelvane.so").As<IEdition>();
        traitement = Racine("libDorvane.so").As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), nullptr));
        OleCheck(traitement->Init(edition.Get()));
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Affichages(affichages.Put()));
    }
    ~Environnement() {
        frame.reset();
        DefinitServicesGraphe(nullptr, nullptr);
        courbes = nullptr;
        affichages = nullptr;
        OleCheck(edition->CleanBeforeNil());
        OleCheck(traitement->CleanBeforeNil());
    }
    TFrameGraphique2D* Frame() {
        frame = std::make_unique<TFrameGraphique2D>();
        frame->resize(1600, 1000);
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
        return frame.get();
    }
    ComPtr<ICourbe2D> Courbe(int c, int n) {
        ComPtr<ICourbe2D> k;
        OleCheck(courbes->CreationCourbe2DEx("EA" + std::to_string(c), "t", "", "", n, WB_FALSE, WB_TRUE, k.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(k->Get_X(x.Put()));
        OleCheck(k->Get_Y(y.Put()));
        OleCheck(y->Set_Couleur(0x000000FFu << (c % 3 * 8)));
        return k;
    }
    void Affiche(const ComPtr<ICourbe2D>& k) {
        TGUID g{};
        OleCheck(k->Get_IDF(&g));
        ComPtr<IAffichage> a;
        OleCheck(affichages->PlaceCourbe(g, g, 7, frame->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_FALSE, WB_FALSE,
                                         a.Put()));
    }
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IAffichages> affichages;
    std::unique_ptr<TFrameGraphique2D> frame;
};

void Remplit(const ComPtr<ICourbe2D>& k, int c, int n) {
    ComPtr<ICourbe1D> x, y;
    OleCheck(k->Get_X(x.Put()));
    OleCheck(k->Get_Y(y.Put()));
    PSafeArray px = nullptr, py = nullptr;
    OleCheck(x->Get_Data(&px));
    OleCheck(y->Get_Data(&py));
    for (int i = 0; i < n; ++i) {
        (*px)[static_cast<size_t>(i)] = i * 1e-3;
        (*py)[static_cast<size_t>(i)] = c + std::sin(i * 1e-3) + 0.1 * std::sin(i * 0.7);
    }
}

void BM_RedessinComplet4x1M(benchmark::State& state) {
    Environnement e;
    TFrameGraphique2D* f = e.Frame();
    const int n = 1000000;
    for (int c = 0; c < 4; ++c) {
        ComPtr<ICourbe2D> k = e.Courbe(c, n);
        Remplit(k, c, n);
        e.Affiche(k);
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    for (auto _ : state) {
        f->TraceTotal();
    }
    state.counters["points"] = 4.0 * n;
}
BENCHMARK(BM_RedessinComplet4x1M)->Unit(benchmark::kMillisecond);

// One second of acquisition at 100 000 points a second on 4 channels: 400 000 notifications.
void BM_Acquisition100kParSeconde4Voies(benchmark::State& state) {
    Environnement e;
    TFrameGraphique2D* f = e.Frame();
    const int n = 100000;
    std::vector<ComPtr<ICourbe2D>> voies;
    std::vector<std::string> noms;
    for (int c = 0; c < 4; ++c) {
        voies.push_back(e.Courbe(c, n));
        e.Affiche(voies.back());
        TGUID g{};
        OleCheck(voies.back()->Get_IDF(&g));
        noms.push_back(GUIDToString(g));
        Remplit(voies.back(), c, n);
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    f->show();
    int peintures = 0;
    double secondes = 0, mur = 0;
    for (auto _ : state) {
        const std::clock_t debut = std::clock();
        const auto debutMur = std::chrono::steady_clock::now();
        const int avant = f->ImageFlickerCentre->NombrePeintures();
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) f->TraiterMessage(17, i, i == 0 ? 1 : 0, noms[static_cast<size_t>(c)]);
            // The driver pumps the events as an acquisition does.
            if (i % 500 == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        peintures = f->ImageFlickerCentre->NombrePeintures() - avant;
        secondes = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
        mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debutMur).count();
    }
    state.counters["peintures"] = peintures;
    // Processor time (all threads) per second of acquisition: below 1, the drawing keeps up with
    // the box. Processor rather than wall time, as benchmarks run on shared machines.
    state.counters["charge"] = secondes;
    state.counters["peintures/s"] = mur > 0 ? peintures / mur : 0;
    state.counters["notifications"] = 4.0 * n;
}
BENCHMARK(BM_Acquisition100kParSeconde4Voies)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
