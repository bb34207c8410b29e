// 3-D views. The colour map of a 512 x 512 surface rebuilt at a 512 x 512 map (image of the curve and
// its colours; goal: under 20 ms). The spectrogram window's "Calcul" on a 1,000,000-point source with
// windows of 1024 points (goal: under 1 s). A 256 x 256 surface turning in the OpenGL panel, one
// rendered frame per rotation step (goal: 25 frames a second or more under Mesa's software renderer):
// run on an X display, e.g. `xvfb-run -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1
// ./bench_graph3d`; the counters give the frames a second, the panel's size and the cores.
#include "banc.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph3d/graph3d.h"
#include "app/graph3d/traceur_c3d.h"
#include "app/processing/fichespectrogramme.h"
#include "app/processing/gestionobjetcom.h"
#include "app/main/questionneur.h"
#include "shared/safecall.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>

namespace {

// The application: on the X display when there is one (the OpenGL panel needs it), else offscreen.
void Application() {
    static int argc = 1;
    static char nom[] = "bench";
    static char* argv[] = {nom, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

struct Environnement : banc::TDocument {
    Environnement() {
        Application();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        CreationGestionObjetCOM(traitement.Get());
        TQuestionneur::InstalleRepondeur(
            [](TTypeDialogue, const std::string&, uint32_t) { return reponse::OK; });
    }
    ~Environnement() {
        TQuestionneur::InstalleRepondeur({});
        LibereGestionObjetCOM();
        DefinitServicesGraphe(nullptr, nullptr);
    }
    // A curve carrying an n x m surface of a smooth relief.
    ComPtr<ICourbe3D> Surface(int n, int m, ComPtr<ICourbe2D>& c) {
        OleCheck(courbes->CreationCourbe2DEx("S", "t", "", "", 2, WB_FALSE, WB_TRUE, c.Put()));
        OleCheck(c->CreationCourbe3D(n, m));
        ComPtr<ICourbe3D> s;
        OleCheck(c->Get_C3D(s.Put()));
        for (int i = 0; i < n; ++i)
            OleCheck(s->Set_ValeurX(i, i * 0.01));
        for (int j = 0; j < m; ++j)
            OleCheck(s->Set_ValeurY(j, 4e-7 + j * 1e-9));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                OleCheck(s->Set_ValeurZ(i, j, std::sin(i * 0.05) * std::cos(j * 0.03)));
        return s;
    }
};

void BM_CarteCouleurs512(benchmark::State& state) {
    Environnement env;
    ComPtr<ICourbe2D> c;
    const ComPtr<ICourbe3D> s = env.Surface(512, 512, c);
    QWidget hote;
    auto* carte = new TImageFlicker(&hote);
    carte->setGeometry(0, 0, 512, 512);
    hote.resize(512, 512);
    hote.show();
    carte->Dimensionne();
    TTraceur_C3D traceur;
    traceur.CouleurRepresentation = CR_Variation;
    traceur.LiaisonIHM(carte, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    traceur.SetC3DSansTrace(s.Get());
    for (auto _ : state)
        traceur.TraceSpectrogramme(true);
    state.counters["remplissages"] = traceur.NombreRemplissages();
}
BENCHMARK(BM_CarteCouleurs512)->Unit(benchmark::kMillisecond);

void BM_Spectrogramme1M(benchmark::State& state) {
    Environnement env;
    constexpr int n = 1000000;
    ComPtr<ICourbe2D> c;
    OleCheck(env.courbes->CreationCourbe2DEx("U", "t", "", "", n, WB_FALSE, WB_TRUE, c.Put()));
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    for (int i = 0; i < n; ++i) {
        OleCheck(x->Set_Valeur(i * 1e-4, i));
        OleCheck(y->Set_Valeur(std::sin(2 * 3.141592653589793 * (50 + i * 1e-3) * i * 1e-4), i));
    }
    auto f = std::make_unique<TFicheSpectrogramme>();
    TInfoDragDrop info;
    info.OnClickSur = OCS_Courbe;
    OleCheck(c->Get_IDF(&info.IDF1));
    info.IDF2 = info.IDF1;
    f->PanelSourceDragDrop(info);
    f->bsSkinComboBoxFenetre->setCurrentText("1024");
    if (f->TailleFenetre() != 1024) state.SkipWithError("taille 1024 non offerte");
    for (auto _ : state)
        f->EffectuerCalcul();
    int32_t nx = 0, ny = 0;
    OleCheck(f->Courbe3DSource()->Get_NbX(&nx));
    OleCheck(f->Courbe3DSource()->Get_NbY(&ny));
    state.counters["fenetres"] = nx;
    state.counters["frequences"] = ny;
}
BENCHMARK(BM_Spectrogramme1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RotationSurface256(benchmark::State& state) {
    Environnement env;
    if (!TGraph3D::OpenGLDisponible()) {
        state.SkipWithError("pas d'OpenGL sur cet affichage (lancer sous xvfb-run)");
        return;
    }
    ComPtr<ICourbe2D> c;
    const ComPtr<ICourbe3D> s = env.Surface(256, 256, c);
    TGraph3D g;
    g.resize(800, 600);
    g.show();
    g.SetActive(true);
    g.CalculGrille(s.Get());
    g.RenduImmediat();
    constexpr int pas = 100;
    for (auto _ : state)
        for (int k = 0; k < pas; ++k) {
            g.Rotate(0.03f, 0);
            g.RenduImmediat();
        }
    state.counters["images/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pas, benchmark::Counter::kIsRate);
    state.counters["largeur"] = g.width();
    state.counters["hauteur"] = g.height();
    state.counters["coeurs"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_RotationSurface256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
