// Graph drawing speed: a full offscreen redraw of 4 curves of 1 million points at 1600 x 1000
// (goal: under 100 ms), and a live acquisition of 100 000 points a second on 4 channels (goal: one
// second of points drawn in well under a second, so that the event queue never grows, with the
// repaints coalesced to about 50 a second: counter "charge" below 1, "peintures/s" at most ~50;
// counter "processeur_s_par_s", processor time per second of acquisition: at most 0.2).
// Annotations: a full redraw of 4 curves of 100 000 points with 200 arrows and lines and 200 comments
// (half of them showing a constant's value, half on a shaded background) (goal: under 100 ms).
// Mouse tools over the same 4 curves: one move of the pointer, the cross-hair (linked to a curve) or
// the selection costs one overlay update and no curve redraw (goal: under 2 ms a move; counter
// "redessins" stays 0).
#include "banc.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/pointeur.h"
#include "app/graph/reticule.h"
#include "app/graph/selection.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Processor time of the whole process (every thread), in seconds: a loaded machine disturbs it less
// than the elapsed time.
double TempsProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Environnement : banc::TDocument {
    Environnement() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
    }
    ~Environnement() {
        frame.reset();
        DefinitServicesGraphe(nullptr, nullptr);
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
    std::unique_ptr<TFrameGraphique2D> frame;
};

// Reference for the full redraw: the same 4 curves drawn plainly on an image of the graph's size,
// each pixel column as one vertical stroke from its lowest to its highest point joined to the next
// column, all strokes of a curve in one call.
struct TReferenceMinMax {
    static constexpr int n = 1000000, largeur = 1600, hauteur = 1000;
    std::vector<std::vector<double>> xs, ys;
    QImage image;
    std::vector<QLine> traits;
    TReferenceMinMax() : xs(4, std::vector<double>(n)), ys(4, std::vector<double>(n)) {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < n; ++i) {
                xs[c][static_cast<size_t>(i)] = i * 1e-3;
                ys[c][static_cast<size_t>(i)] = c + std::sin(i * 1e-3) + 0.1 * std::sin(i * 0.7);
            }
        banc::ApplicationHorsEcran();
        image = QImage(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
    }
    void Trace() {
        const double ax = largeur / (n * 1e-3), ay = -hauteur / 6.0, by = hauteur * 4.5 / 6.0;
        image.fill(Qt::white);
        QPainter p(&image);
        for (int c = 0; c < 4; ++c)
            banc::TraceMinMax(p, c, xs[c].data(), ys[c].data(), n, ax, ay, by, traits);
    }
};

void BM_RedessinComplet4x1M(benchmark::State& state) {
    Environnement e;
    TFrameGraphique2D* f = e.Frame();
    const int n = 1000000;
    for (int c = 0; c < 4; ++c) {
        ComPtr<ICourbe2D> k = e.Courbe(c, n);
        banc::RemplitSinus(k, n, c);
        e.Affiche(k);
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    // The plain per-column drawing timed in the same run, one after each redraw: "rapport" is the
    // redraw's time over the reference's (goal: at most 1.2).
    TReferenceMinMax reference;
    double programme = 0, simple = 0, programmeCpu = 0, simpleCpu = 0;
    for (auto _ : state) {
        const double c0 = TempsProcesseur();
        const auto t0 = std::chrono::steady_clock::now();
        f->TraceTotal();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = TempsProcesseur();
        reference.Trace();
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = TempsProcesseur();
        programme += std::chrono::duration<double>(t1 - t0).count();
        simple += std::chrono::duration<double>(t2 - t1).count();
        programmeCpu += c1 - c0;
        simpleCpu += c2 - c1;
    }
    const double k = state.iterations() > 0 ? 1000.0 / static_cast<double>(state.iterations()) : 0;
    state.counters["programme_ms"] = programme * k;
    state.counters["reference_ms"] = simple * k;
    state.counters["rapport"] = simple > 0 ? programme / simple : 0;
    // The same in processor time.
    state.counters["rapport_processeur"] = simpleCpu > 0 ? programmeCpu / simpleCpu : 0;
    state.counters["points"] = 4.0 * n;
}
BENCHMARK(BM_RedessinComplet4x1M)->Unit(benchmark::kMillisecond);

void BM_Annotations200Fleches200Commentaires(benchmark::State& state) {
    Environnement e;
    // The comments write the constant's value with its unit, as the program does.
    banc::LitUnitesUsine(*e.edition.Get());
    TFrameGraphique2D* f = e.Frame();
    const int n = 100000;
    for (int c = 0; c < 4; ++c) {
        ComPtr<ICourbe2D> k = e.Courbe(c, n);
        banc::RemplitSinus(k, n, c);
        e.Affiche(k);
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    ComPtr<IFleches> fleches;
    ComPtr<ICommentaires> commentaires;
    ComPtr<IConstantes> constantes;
    OleCheck(e.edition->Fleches(fleches.Put()));
    OleCheck(e.edition->Commentaires(commentaires.Put()));
    OleCheck(e.edition->Constantes(constantes.Put()));
    OleCheck(constantes->AjouteConstante("k", 3.25));
    const TGUID graphe = f->FeuilleGraphique->IDF();
    for (int i = 0; i < 200; ++i) {
        const double x = (i % 20) * 5.0 + 1, y = -1 + (i / 20) * 0.55;
        int32_t j = -1;
        OleCheck(fleches->Ajoute(&j));
        ComPtr<IFleche> a;
        OleCheck(fleches->Get_Fleche(j, a.Put()));
        OleCheck(a->Set_IDFGraphique(graphe));
        OleCheck(a->Set_Droite(ToWordBool(i % 10 == 0)));
        OleCheck(a->Set_FlecheDouble(ToWordBool(i % 2 == 0)));
        OleCheck(a->Set_X1(x));
        OleCheck(a->Set_Y1(y));
        OleCheck(a->Set_X2(x + 3));
        OleCheck(a->Set_Y2(y + 0.3));
        OleCheck(commentaires->Ajoute(&j));
        ComPtr<ICommentaire> c;
        OleCheck(commentaires->Get_Commentaire(j, c.Put()));
        OleCheck(c->Set_IDFGraphiqueGuid(graphe));
        OleCheck(c->Set_Texte(i % 2 ? "U = #k#" : "Commentaire\nsur deux lignes"));
        OleCheck(c->Set_AvecFond(ToWordBool(i % 2 == 0)));
        OleCheck(c->Set_TypeCommentaire(i % 4 == 0 ? 1 : 0));
        OleCheck(c->Set_CouleurFond(0x00C0E0FFu));
        OleCheck(c->Set_X(x + 2));
        OleCheck(c->Set_Y(y + 0.2));
    }
    for (auto _ : state) {
        f->TraceTotal();
    }
    state.counters["fleches"] = 200;
    state.counters["commentaires"] = 200;
}
BENCHMARK(BM_Annotations200Fleches200Commentaires)->Unit(benchmark::kMillisecond);

void BM_ReferenceMinMaxParColonne4x1M(benchmark::State& state) {
    TReferenceMinMax r;
    for (auto _ : state)
        r.Trace();
    state.counters["points"] = 4.0 * TReferenceMinMax::n;
}
BENCHMARK(BM_ReferenceMinMaxParColonne4x1M)->Unit(benchmark::kMillisecond);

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
        banc::RemplitSinus(voies.back(), n, c);
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    // The graph is on screen before the acquisition starts, as in the program: its first paint is
    // done before the run (awaited up to 10 s).
    f->show();
    const auto exposition = std::chrono::steady_clock::now();
    while (f->ImageFlickerCentre->NombrePeintures() == 0 &&
           std::chrono::steady_clock::now() - exposition < std::chrono::seconds(10))
        QCoreApplication::processEvents();
    // One second of acquisition: every point notified on the 4 channels, the events pumped.
    struct TMesure {
        int peintures = 0;
        double secondes = 0, processeur = 0, mur = 0;
    };
    auto Seconde = [&] {
        TMesure m;
        const std::clock_t debut = std::clock();
        const double debutProcesseur = TempsProcesseur();
        const auto debutMur = std::chrono::steady_clock::now();
        const int avant = f->ImageFlickerCentre->NombrePeintures();
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) f->TraiterMessage(17, i, i == 0 ? 1 : 0, noms[static_cast<size_t>(c)]);
            // The driver pumps the events as an acquisition does.
            if (i % 500 == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        m.peintures = f->ImageFlickerCentre->NombrePeintures() - avant;
        m.secondes = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC;
        m.processeur = TempsProcesseur() - debutProcesseur;
        m.mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debutMur).count();
        return m;
    };
    // The first acquisition on the graph also makes the images its drawing needs (once for a
    // graph of this size): shown apart.
    const TMesure premiere = Seconde();
    TMesure m;
    for (auto _ : state) m = Seconde();
    const double duree = n / 100000.0;
    state.counters["peintures"] = m.peintures;
    // Processor time (all threads) per second of acquisition: below 1, the drawing keeps up with
    // the box. Processor rather than wall time, as benchmarks run on shared machines.
    state.counters["charge"] = m.secondes / duree;
    // The goal's figure, for the second acquisition on the graph and for its first: processor
    // seconds (all threads) per second of acquisition (at most 0.2).
    state.counters["processeur_s_par_s"] = m.processeur / duree;
    state.counters["premiere_processeur_s_par_s"] = premiere.processeur / duree;
    state.counters["peintures/s"] = m.mur > 0 ? m.peintures / m.mur : 0;
    state.counters["notifications"] = 4.0 * n;
}
BENCHMARK(BM_Acquisition100kParSeconde4Voies)->Unit(benchmark::kMillisecond)->Iterations(1);

// Moves of the mouse over the plotting pane with one tool on: 0 pointer, 1 cross-hair linked to the
// first curve, 2 selection dragging its end.
void BM_OutilSouris4x1M(benchmark::State& state) {
    Environnement e;
    TFrameGraphique2D* f = e.Frame();
    const int n = 1000000;
    std::vector<ComPtr<ICourbe2D>> k;
    for (int c = 0; c < 4; ++c) {
        k.push_back(e.Courbe(c, n));
        banc::RemplitSinus(k.back(), n, c);
        e.Affiche(k.back());
    }
    f->AffectePlage(0, n * 1e-3, -1.5, 4.5, -1, 1, false, false);
    TFeuilleGraphique& g = *f->FeuilleGraphique;
    TImageFlicker* c = f->ImageFlickerCentre;
    auto Souris = [c](QEvent::Type t, int x, int y, Qt::MouseButtons b) {
        const QPointF p(x, y);
        QMouseEvent ev(t, p, c->mapToGlobal(p), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, b,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(c, &ev);
    };
    TGUID g0{};
    OleCheck(k[0]->Get_IDF(&g0));
    switch (state.range(0)) {
    case 0: g.Pointeur()->Execute(true); break;
    case 1:
        g.Reticule()->Execute(true);
        g.Reticule()->LieCourbe(k[0].Get());
        break;
    default:
        f->ActiveSelection(GUIDToString(g0), 100, 900, false);
        Souris(QEvent::MouseButtonPress, g.FAdaptation->AbscisseReelToPixel(900), 300, Qt::LeftButton);
        break;
    }
    const int traces = g.NombreTraceTotal;
    int x = 100;
    for (auto _ : state) {
        x = x >= 1400 ? 100 : x + 7;
        Souris(QEvent::MouseMove, x, 400 + x % 50, state.range(0) == 2 ? Qt::LeftButton : Qt::NoButton);
    }
    state.counters["redessins"] = g.NombreTraceTotal - traces;
}
BENCHMARK(BM_OutilSouris4x1M)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
