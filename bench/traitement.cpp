// Processing windows: the whole "Calcul" cycle of the derivative and smoothing windows on a source
// of 1,000,000 points (calculation, result update, notification 4 and the redraw of the graph that
// shows source and result), offscreen, beside the plain loop of the same operation. Goal: a later
// cycle at most 10 times the loop. The modelling window's four-parameter
// damped-sine fit on 100,000 points, from "Calcul" to the model curve drawn. Goal: under 1 s.
// The spreadsheet over a column of 1,000,000 rows and nine of 100,000 (1600 x 1000, offscreen):
// one viewport painted anywhere (goal under 5 ms, the same at every row), a scroll from the first
// to the last row (under 10 ms), a value typed into the last row and the grid repainted (under
// 20 ms, the graphs' redraw not counted), the whole long column copied as clipboard text (under 1 s),
// a formula entered over a whole column of 100,000 rows against one recompute of it, and 20 chained
// formula columns filled from the formula field or by a paste against one recompute of them (goal:
// at most 2 times).
// Fourier: the analysis window's "Calcul" cycle on 1,048,576 points (transform, result curve,
// placement, redraw; under 500 ms); one line of a 1024-line new spectrum dragged with the graph's
// pointer tool, re-synthesised over 1024 points and redrawn (under 50 ms); the synthesis from a curve
// of 10,000 points (spectra and synthesis; under 1 s).
#include "banc.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/ensembleadaptation.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/pointeur.h"
#include "app/processing/fichederivee.h"
#include "app/processing/fichefft.h"
#include "app/processing/fichesynthese.h"
#include "app/main/questionneur.h"
#include "app/processing/fichelissage.h"
#include "app/processing/fichemodelisation.h"
#include "app/processing/fichetableur.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/plantraitement.h"
#include "processing/noyaux/derivees.h"
#include "processing/noyaux/lissagebezier.h"
#include "core/base/texte/fctguid.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"
#include "shared/tableur.h"
#include "shared/unites.h"

#include <QApplication>
#include <QLineEdit>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program's side of the document notifications: 48 places the curve, 4 reaches the graph.
class TCallBack : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        return SafeCall([&] {
            if (Reaction) Reaction(p1, p2, p3, type);
        });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse,
                              WordBool* accepte, std::string*, int32_t*) noexcept override {
        if (reponse) *reponse = 0;
        if (accepte) *accepte = WB_FALSE;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    std::function<void(int32_t, int32_t, const std::string&, int32_t)> Reaction;
};

// The notifications' receiver, made before the document it is given to.
struct Retour {
    ComPtr<TCallBack> callback = TExceptionCOM::Create<TCallBack>();
};

struct Environnement : Retour, banc::TDocument {
    // No reaction to the document's messages, and the unit of unitless values (no symbol) as the
    // program's catalogue gives it, so that spreadsheet cells show their values.
    void SansReactionAvecUniteVide() {
        callback->Reaction = {};
        ComPtr<IUnites> unites;
        OleCheck(edition->Unites(unites.Put()));
        ComPtr<IUnite> sansUnite;
        OleCheck(unites->NouvelleUniteUser(sansUnite.Put()));
        OleCheck(sansUnite->Set_IDF(TGUID{}));
        OleCheck(sansUnite->Set_Symbole(""));
    }
    Environnement() : banc::TDocument(callback.Get()) {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        CreationGestionObjetCOM(traitement.Get());
        frame = std::make_unique<TFrameGraphique2D>();
        frame->resize(1600, 1000);
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
        DefinitRechercheGraphique2D(
            [this](const std::string& idf) { return idf == frame->Get_IDF() ? frame.get() : nullptr; });
        callback->Reaction = [this](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
            if (type == 48) {
                const size_t a = p3.find("\r\n"), b = p3.find("\r\n", a + 2), c = p3.find("\r\n", b + 2);
                ComPtr<IAffichage> r;
                OleCheck(affichages->PlaceCourbe(TFctGuid::StringToGuidSecurise(p3.substr(0, a)),
                                                 TFctGuid::StringToGuidSecurise(p3.substr(a + 2, b - a - 2)),
                                                 p1, p3.substr(b + 2, c - b - 2), WB_TRUE, ToWordBool(p2 & 2),
                                                 ToWordBool(p2 & 64), ToWordBool(p2 & 128), r.Put()));
            }
            // As the program's message loop: the changes of curves and displays wait for the end of the
            // action, one entry a type.
            const bool differable = type == 1 || type == 2 || type == 4 || type == 5 || type == 6;
            if (Differe && differable && p3.rfind("EXECUTE", 0) != 0) {
                for (auto& [t, texte] : EnAttente)
                    if (t == type) {
                        texte += "\u00A4" + p3;
                        return;
                    }
                EnAttente.emplace_back(type, p3);
                return;
            }
            // A change of curves (4) has the graph redraw them, as the program's graph window does.
            frame->TraiterMessage(type, p1, p2, p3);
            if (type == 4 && Differe && fiche) fiche->CourbeModifier(p3);
        };
    }
    ~Environnement() {
        callback->Reaction = {};
        fiche.reset();
        frame.reset();
        DefinitRechercheGraphique2D({});
        LibereGestionObjetCOM();
        DefinitServicesGraphe(nullptr, nullptr);
    }
    // A noisy sine of n points shown on the graph.
    TGUID Source(int n) {
        ComPtr<ICourbe2D> k;
        OleCheck(courbes->CreationCourbe2DEx("EA0", "t", "", "", n, WB_FALSE, WB_TRUE, k.Put()));
        banc::RemplitSinus(k, n);
        TGUID g{};
        OleCheck(k->Get_IDF(&g));
        ComPtr<IAffichage> a;
        OleCheck(affichages->PlaceCourbe(g, g, 7, frame->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_FALSE,
                                         WB_FALSE, a.Put()));
        frame->AffectePlage(0, n * 1e-3, -1.5, 1.5, -1, 1, false, false);
        return g;
    }
    // The waiting curve changes replayed as one, as the program does when idle, until none is left:
    // the graph redrawn and the processing windows told.
    void Rejoue() {
        while (!EnAttente.empty()) {
            const std::vector<std::pair<int32_t, std::string>> l = std::move(EnAttente);
            EnAttente.clear();
            for (const auto& [type, texte] : l) OleCheck(edition->Avertir(0, 0, "EXECUTE" + texte, type));
        }
    }
    std::unique_ptr<TFrameGraphique2D> frame;
    std::unique_ptr<TFicheTraitementBase> fiche;
    bool Differe = false;
    std::vector<std::pair<int32_t, std::string>> EnAttente;
};

// Processor time of the whole process (every thread), in seconds: a loaded machine disturbs it less
// than the elapsed time.
double TempsProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The plain loops of the windows' operations: the processing library's kernels over arrays of the
// source's values (the noisy sine of Environnement::Source), results into arrays kept between runs.
struct TBoucleSimple {
    explicit TBoucleSimple(int n) : n(n), X(static_cast<size_t>(n)), Y(X.size()), SX(X.size()), SY(X.size()) {
        for (int i = 0; i < n; ++i) {
            X[static_cast<size_t>(i)] = i * 1e-3;
            Y[static_cast<size_t>(i)] = std::sin(i * 1e-3) + 0.1 * std::sin(i * 0.7);
        }
    }
    void Derivee() { DeriveesAuxAbscisses(n, X.data(), Y.data(), SY.data(), X.data(), n, 3); }
    // At the smoothing window's first modulo.
    void Lissage() { LissageBezier(n, X.data(), Y.data(), n, SX.data(), SY.data(), 3); }
    // Mean processor time of one run, in seconds.
    double Temps(void (TBoucleSimple::*f)(), int fois) {
        (this->*f)();
        const double debut = TempsProcesseur();
        for (int i = 0; i < fois; ++i) {
            (this->*f)();
            benchmark::ClobberMemory();
        }
        return (TempsProcesseur() - debut) / fois;
    }
    int n;
    std::vector<double> X, Y, SX, SY;
};

// The window's later cycles beside the plain loop of its operation, timed in the same run: counter
// "rapport" is a cycle's mean processor time over the loop's (goal: at most 10).
template <class F> void Cycle(benchmark::State& state, void (TBoucleSimple::*operation)()) {
    const int n = 1000000;
    double reference = 0;
    {
        TBoucleSimple boucle(n);
        reference = boucle.Temps(operation, 20);
    }
    Environnement e;
    TInfoDragDrop info;
    info.OnClickSur = OCS_Courbe;
    info.IDF1 = info.IDF2 = e.Source(n);
    e.fiche = std::make_unique<F>();
    e.fiche->PanelSourceDragDrop(info);
    // The first cycle creates and places the result; the timed ones update it.
    e.fiche->EffectuerCalcul();
    double total = 0;
    for (auto _ : state) {
        const double debut = TempsProcesseur();
        e.fiche->EffectuerCalcul();
        total += TempsProcesseur() - debut;
    }
    state.counters["points"] = n;
    state.counters["boucle_ms"] = reference * 1e3;
    state.counters["rapport"] = total / static_cast<double>(state.iterations()) / reference;
}

void BM_CycleDerivee1M(benchmark::State& state) {
    Cycle<TFicheDerivee>(state, &TBoucleSimple::Derivee);
}
void BM_CycleLissage1M(benchmark::State& state) {
    Cycle<TFicheLissage>(state, &TBoucleSimple::Lissage);
}
void BM_BoucleDerivee1M(benchmark::State& state) {
    TBoucleSimple b(1000000);
    for (auto _ : state) {
        b.Derivee();
        benchmark::ClobberMemory();
    }
}
void BM_BoucleLissage1M(benchmark::State& state) {
    TBoucleSimple b(1000000);
    for (auto _ : state) {
        b.Lissage();
        benchmark::ClobberMemory();
    }
}
// Each timed cycle is a first modelling (estimate, then the non-linear fit) of a damped sine.
void BM_ModelisationSinusAmorti100k(benchmark::State& state) {
    Environnement e;
    const int n = 100000;
    const TGUID g = e.Source(n);
    ComPtr<ICourbe2D> k;
    OleCheck(e.courbes->RechercherCourbeParIDF(g, k.Put()));
    ComPtr<ICourbe1D> y;
    OleCheck(k->Get_Y(y.Put()));
    PSafeArray py = nullptr;
    OleCheck(y->Get_Data(&py));
    for (int i = 0; i < n; ++i) {
        const double t = i * 1e-3;
        (*py)[static_cast<size_t>(i)] = 0.2 + 2 * std::exp(-0.01 * 2 * M_PI * 0.5 * t) * std::sin(2 * M_PI * 0.5 * t + 0.4);
    }
    InitModelesAutorises(true, false, false);
    // A message would stop the run: counted instead.
    int messages = 0;
    TQuestionneur::InstalleRepondeur([&messages](TTypeDialogue, const std::string&, uint32_t) {
        ++messages;
        return reponse::OK;
    });
    TInfoDragDrop info;
    info.OnClickSur = OCS_Courbe;
    info.IDF1 = info.IDF2 = g;
    auto* f = new TFicheModelisation();
    e.fiche.reset(f);
    f->PanelSourceDragDrop(info);
    TFicheSelectionModele::InstalleRepondeur([](TFicheSelectionModele& d) {
        for (TFrameChoixModele* c : d.Choix)
            if (c->Fit == 14) c->BoutonChoix->click();
    });
    for (auto _ : state) {
        state.PauseTiming();
        f->bsSkinButtonNomModeleClick();
        state.ResumeTiming();
        f->EffectuerCalcul();
    }
    TFicheSelectionModele::InstalleRepondeur({});
    TQuestionneur::InstalleRepondeur({});
    state.counters["messages"] = messages;
    double fo = 0;
    OleCheck(f->Modelisateur()->ExtraireParametre("Fo", &fo));
    state.counters["Fo"] = fo;
    state.counters["points"] = n;
}
BENCHMARK(BM_ModelisationSinusAmorti100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleDerivee1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleLissage1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoucleDerivee1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoucleLissage1M)->Unit(benchmark::kMillisecond);

// The Fourier windows' setting: the graph shown, as the work plan's graph window registers it (the
// results are placed there), the units of the catalogue they write in, and the curve changes
// replayed when an action ends, as in the program.
void Fourier(Environnement& e) {
    OleCheck(e.affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(e.frame->Get_IDF())));
    ComPtr<IUnites> unites;
    OleCheck(e.edition->Unites(unites.Put()));
    for (const auto& [idf, symbole] : {std::pair<const char*, const char*>{IDFUniteFrequence, "Hz"},
                                       {IDFUniteTemps, "s"},
                                       {IDFUniteVolt, "V"},
                                       {IDFUnitePuissance, "V²"},
                                       {IDFUniteArgument, "rad"}}) {
        ComPtr<IUnite> u;
        OleCheck(unites->NouvelleUniteUser(u.Put()));
        OleCheck(u->Set_IDF(TFctGuid::StringToGuidSecurise(idf)));
        OleCheck(u->Set_Symbole(symbole));
    }
    e.Differe = true;
}

// Messages would stop a run: counted instead.
struct Messages {
    Messages() {
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string&, uint32_t) {
            ++n;
            return reponse::OK;
        });
    }
    ~Messages() { TQuestionneur::InstalleRepondeur({}); }
    int n = 0;
};

// The Fourier window's cycle: amplitude spectrum of 1,048,576 points, its result updated and the graph
// redrawn (the first cycle creates and places the result).
void BM_CycleFFT1M(benchmark::State& state) {
    Environnement e;
    Fourier(e);
    Messages m;
    const int n = 1 << 20;
    TInfoDragDrop info;
    info.OnClickSur = OCS_Courbe;
    info.IDF1 = info.IDF2 = e.Source(n);
    auto* f = new TFicheFFT();
    e.fiche.reset(f);
    f->PanelSourceDragDrop(info);
    f->EffectuerCalcul();
    e.Rejoue();
    for (auto _ : state) {
        f->EffectuerCalcul();
        e.Rejoue();
    }
    state.counters["points"] = n;
    state.counters["raies"] = static_cast<double>(NbDataCourbe(f->Memoire().FournirDestination()));
    state.counters["messages"] = m.n;
}
BENCHMARK(BM_CycleFFT1M)->Unit(benchmark::kMillisecond);

// A line of a new spectrum of 1024 lines (0 to 10 kHz) dragged with the pointer tool between 1 and
// 2 V: the value stored, the result re-synthesised over 1024 points, both curves redrawn.
void BM_GlisserRaie1024(benchmark::State& state) {
    Environnement e;
    Fourier(e);
    Messages m;
    auto* f = new TFicheSyntheseNouveauSpectre();
    e.fiche.reset(f);
    f->SetModeChoixFrequence(false);
    f->EditNbPoints->setValue(1024);
    f->bsSkinButton1->click();
    e.Rejoue();
    ComPtr<ICourbe2D> s, r = f->Memoire().FournirDestination();
    OleCheck(e.courbes->RechercherCourbeParIDF(f->Spectre(), s.Put()));
    TFeuilleGraphique* feuille = e.frame->FeuilleGraphique.get();
    TPointeur* p = feuille->Pointeur();
    if (!p->Actif()) p->Execute(true);
    ComPtr<IAffichage> a;
    OleCheck(e.affichages->Get_AffichageCourbe(f->Spectre(), 0, a.Put()));
    WordBool principale = WB_TRUE;
    OleCheck(a->Get_OrdonneePrincipale(&principale));
    e.frame->AffectePlage(900, 1100, -3, 3, -3, 3, true, false);
    TEnsembleAdaptation* ad = feuille->FAdaptation.get();
    const int x = ad->AbscisseReelToPixel(1000);
    double v = 0;
    for (auto _ : state) {
        const double vers = v == 1 ? 2 : 1;
        feuille->SourisDown(Qt::LeftButton, x, ad->OrdonneeReelToPixel(v, principale != 0));
        feuille->SourisMove(Qt::LeftButton, x, ad->OrdonneeReelToPixel(vers, principale != 0));
        feuille->SourisUp(Qt::LeftButton, x, ad->OrdonneeReelToPixel(vers, principale != 0));
        e.Rejoue();
        v = vers;
    }
    ComPtr<ICourbe1D> sy, ry;
    OleCheck(s->Get_Y(sy.Put()));
    OleCheck(r->Get_Y(ry.Put()));
    double raie = 0, max = 0;
    OleCheck(sy->Get_Valeur(100, &raie));
    OleCheck(ry->Get_DataMax(&max));
    state.counters["raie100"] = raie;
    state.counters["max"] = max;
    state.counters["messages"] = m.n;
}
BENCHMARK(BM_GlisserRaie1024)->Unit(benchmark::kMillisecond);

// The synthesis from a curve of 10,000 points: its spectra and the signal rebuilt from them.
void BM_SyntheseDepuisCourbe10k(benchmark::State& state) {
    Environnement e;
    Fourier(e);
    Messages m;
    const int n = 10000;
    TInfoDragDrop info;
    info.OnClickSur = OCS_Courbe;
    info.IDF1 = info.IDF2 = e.Source(n);
    auto* f = new TFicheSyntheseDepuisSpectres(0);
    e.fiche.reset(f);
    f->PanelSourceDragDrop(info);
    for (auto _ : state) {
        f->BoutonCalcul->click();
        e.Rejoue();
    }
    state.counters["points"] = static_cast<double>(NbDataCourbe(f->Memoire().FournirDestination()));
    state.counters["messages"] = m.n;
}
BENCHMARK(BM_SyntheseDepuisCourbe10k)->Unit(benchmark::kMillisecond);

// The spreadsheet's sheet: one column of 1,000,000 rows, nine of 100,000.
// The units and the notation set up as the program's catalogue and settings give them (the unit of
// unitless values included), so that the cells show their values.
struct Tableur {
    Tableur() {
        e.SansReactionAvecUniteVide();
        OleCheck(ArrondieGraphe()->Applique(1, 0, 4, 3, -3, 4, 1e-300));
        ReglagesGraphe().TypeNotation = 1;
        std::string liste;
        for (int k = 0; k < 10; ++k) {
            const int n = k == 0 ? 1000000 : 100000;
            ComPtr<ICourbe2D> c;
            OleCheck(e.courbes->CreationCourbe2DEx("C" + std::to_string(k), "t", "", "", n, WB_FALSE, WB_TRUE,
                                                   c.Put()));
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            PSafeArray py = nullptr;
            OleCheck(y->Get_Data(&py));
            for (int i = 0; i < n; ++i) (*py)[static_cast<size_t>(i)] = std::sin(i * 1e-3) * (k + 1);
            TGUID g{};
            OleCheck(c->Get_IDF(&g));
            liste += (k ? "\r\n" : "") + std::string("Y") + GUIDToString(g);
        }
        fiche = std::make_unique<TFicheTableur>();
        fiche->resize(1600, 1000);
        fiche->show();
        fiche->SetListeCourbe(liste);
        QApplication::processEvents();
        image = QImage(fiche->StringGridTableur->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~Tableur() { fiche.reset(); }
    void Peint() { fiche->StringGridTableur->viewport()->render(&image); }
    void Ligne(int r) {
        TGrilleTableur& g = *fiche->StringGridTableur;
        g.verticalScrollBar()->setValue(r);
        QApplication::processEvents();
    }
    Environnement e;
    std::unique_ptr<TFicheTableur> fiche;
    QImage image;
};

void BM_TableurPeinture(benchmark::State& state) {
    Tableur t;
    t.Ligne(static_cast<int>(state.range(0)));
    for (auto _ : state) t.Peint();
    TGrilleTableur& g = *t.fiche->StringGridTableur;
    if (g.model()->data(g.model()->index(g.rowAt(0), 0)).toString().isEmpty())
        state.SkipWithError("cellule vide");
    state.counters["ligne"] = static_cast<double>(g.rowAt(0));
}
BENCHMARK(BM_TableurPeinture)->Arg(0)->Arg(500000)->Arg(999950)->Unit(benchmark::kMillisecond);

void BM_TableurDefilementVersLaFin(benchmark::State& state) {
    Tableur t;
    for (auto _ : state) {
        state.PauseTiming();
        t.Ligne(0);
        t.Peint();
        state.ResumeTiming();
        t.Ligne(t.fiche->StringGridTableur->verticalScrollBar()->maximum());
        t.Peint();
    }
}
BENCHMARK(BM_TableurDefilementVersLaFin)->Unit(benchmark::kMillisecond);

void BM_TableurSaisieDerniereLigne(benchmark::State& state) {
    Tableur t;
    t.Ligne(t.fiche->StringGridTableur->verticalScrollBar()->maximum());
    int k = 0;
    for (auto _ : state) {
        t.fiche->ModifierUneData(0, 999999, true, std::to_string(k++ % 7));
        t.Peint();
    }
}
BENCHMARK(BM_TableurSaisieDerniereLigne)->Unit(benchmark::kMillisecond);

void BM_TableurCopieColonne(benchmark::State& state) {
    Tableur t;
    for (auto _ : state) t.fiche->Copier({0, 0, 0, 999999});
}
BENCHMARK(BM_TableurCopieColonne)->Unit(benchmark::kMillisecond);

// A formula over a whole empty column of 100,000 rows entered from the formula field (the column's
// formula placed in one call, computed, the grid refilled), against one recompute of that column in
// the same run.
void BM_TableurFormuleColonneEntiere(benchmark::State& state) {
    Tableur t;
    TGrilleTableur& g = *t.fiche->StringGridTableur;
    ComPtr<ITableur> tableur;
    OleCheck(t.e.edition->Tableur(tableur.Put()));
    double saisie = 0, calcul = 0;
    int k = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g.SelectionneColonne(10);
        t.fiche->bsSkinEditFormule->setText(QString("=C1*%1+C2[n-1]").arg(2 + k++ % 2));
        t.fiche->ValiderSaisie();
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        const std::string entree = t.fiche->Manager().FournirAffichage(10) + "\r";
        const auto t2 = std::chrono::steady_clock::now();
        OleCheck(tableur->CalculerPlage(entree, 0, 99999));
        const auto t3 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        saisie += std::chrono::duration<double, std::milli>(t1 - t0).count();
        calcul += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    std::string f;
    OleCheck(tableur->Get_FormuleCellule(t.fiche->Manager().FournirAffichage(10), 99999, &f));
    if (f.empty()) state.SkipWithError("colonne sans formule");
    ComPtr<ICourbe1D> v;
    bool x = false;
    TManagerTableur::Courbe(t.fiche->Manager().FournirAffichage(10), &x, &v);
    int32_t n = 0;
    if (v) OleCheck(v->Get_NbData(&n));
    double derniere = 0;
    if (n > 0) OleCheck(v->Get_Valeur(n - 1, &derniere));
    state.counters["lignes"] = n;
    state.counters["derniere"] = derniere;
    state.counters["saisie_ms"] = saisie / static_cast<double>(state.iterations());
    state.counters["recalcul_ms"] = calcul / static_cast<double>(state.iterations());
    state.counters["rapport"] = calcul > 0 ? saisie / calcul : 0;
}
BENCHMARK(BM_TableurFormuleColonneEntiere)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20 formula columns of the given number of rows, each reading the previous one ("C<k-1>*2+1", C0
// holding values), filled the way a user fills a column: the formula field over each whole column
// (argument 0), or the first cell typed, copied and pasted over the column with "Coller" (argument
// 1); beside the fastest of three recomputes of the 20 columns in the same run, in elapsed and in
// processor time (goal: the fill at most 2 times one recompute). Argument 2 is the formula field
// over columns whose two arrays were sized and written beforehand: the difference from argument 0 is
// what the first writes into a new column's memory cost.
struct TableurChaine {
    static constexpr int kColonnes = 20;
    explicit TableurChaine(int32_t lignes) : lignes(lignes) {
        e.SansReactionAvecUniteVide();
        std::string liste;
        for (int k = 0; k <= kColonnes; ++k) {
            ComPtr<ICourbe2D> c;
            OleCheck(e.courbes->CreationCourbe2DEx("C" + std::to_string(k), "t", "", "", k == 0 ? lignes : 0,
                                                   WB_FALSE, WB_TRUE, c.Put()));
            if (k == 0) {
                ComPtr<ICourbe1D> y;
                OleCheck(c->Get_Y(y.Put()));
                PSafeArray py = nullptr;
                OleCheck(y->Get_Data(&py));
                for (int i = 0; i < lignes; ++i) (*py)[static_cast<size_t>(i)] = i * 0.001;
            }
            TGUID g{};
            OleCheck(c->Get_IDF(&g));
            if (k) liste += "\r\n";
            liste += "Y";
            liste += GUIDToString(g);
        }
        fiche = std::make_unique<TFicheTableur>();
        fiche->resize(1600, 1000);
        fiche->show();
        fiche->SetListeCourbe(liste);
        QApplication::processEvents();
        OleCheck(e.edition->Tableur(tableur.Put()));
    }
    ~TableurChaine() { fiche.reset(); }
    // Each formula column's abscissa and ordinate sized to every row and written once.
    void Dimensionne() {
        for (int k = 1; k <= kColonnes; ++k) {
            const ComPtr<ICourbe2D> c = TManagerTableur::Courbe(fiche->Manager().FournirAffichage(k));
            for (bool x : {false, true}) {
                ComPtr<ICourbe1D> v;
                OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
                OleCheck(v->Set_NbData(lignes));
            }
        }
    }
    static QString Formule(int k) { return QString("=C%1*2+1").arg(k - 1); }
    void Remplit(bool parCollage) {
        TGrilleTableur& g = *fiche->StringGridTableur;
        for (int k = 1; k <= kColonnes; ++k) {
            if (parCollage) {
                fiche->ModifierUneData(k, 0, true, Formule(k).toStdString());
                g.SetCourante(k, 0);
                fiche->Copier(fiche->SelectionCommande());
                g.SelectionneColonne(k);
                fiche->Coller(fiche->SelectionCommande(), false);
            } else {
                g.SelectionneColonne(k);
                fiche->bsSkinEditFormule->setText(Formule(k));
                fiche->ValiderSaisie();
            }
        }
    }
    // The last column's last value, and whether its last row holds its formula.
    bool Rempli(double& derniere) {
        std::string f;
        const std::string entree = fiche->Manager().FournirAffichage(kColonnes);
        OleCheck(tableur->Get_FormuleCellule(entree, lignes - 1, &f));
        ComPtr<ICourbe1D> v;
        bool x = false;
        TManagerTableur::Courbe(entree, &x, &v);
        int32_t n = 0;
        if (v) OleCheck(v->Get_NbData(&n));
        if (n != lignes) return false;
        OleCheck(v->Get_Valeur(n - 1, &derniere));
        return "=" + f == Formule(kColonnes).toStdString();
    }
    const int32_t lignes;
    Environnement e;
    ComPtr<ITableur> tableur;
    std::unique_ptr<TFicheTableur> fiche;
};

void BM_TableurRemplissageFiche(benchmark::State& state) {
    const bool parCollage = state.range(0) == 1;
    const auto lignes = static_cast<int32_t>(state.range(1));
    double remplissage = 0, recalcul = 1e9, derniere = 0;
    double cpuRemplissage = 0, cpuRecalcul = 1e9;
    bool rempli = false;
    for (auto _ : state) {
        state.PauseTiming();
        TableurChaine t(lignes);
        if (state.range(0) == 2) t.Dimensionne();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = TempsProcesseur();
        t.Remplit(parCollage);
        cpuRemplissage = TempsProcesseur() - c0;
        remplissage = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        for (int k = 0; k < 3; ++k) {
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = TempsProcesseur();
            OleCheck(t.tableur->MAJ());
            cpuRecalcul = std::min(cpuRecalcul, TempsProcesseur() - c1);
            recalcul = std::min(recalcul, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
        }
        rempli = t.Rempli(derniere);
        state.ResumeTiming();
    }
    if (!rempli) state.SkipWithError("colonnes mal remplies");
    state.SetItemsProcessed(state.iterations() * lignes * TableurChaine::kColonnes);
    state.counters["derniere"] = derniere;
    state.counters["s_remplissage"] = remplissage;
    state.counters["s_recalcul"] = recalcul;
    state.counters["rapport_recalcul"] = remplissage / recalcul;
    state.counters["cpu_remplissage"] = cpuRemplissage;
    state.counters["cpu_recalcul"] = cpuRecalcul;
    state.counters["rapport_cpu"] = cpuRemplissage / cpuRecalcul;
}
BENCHMARK(BM_TableurRemplissageFiche)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({2, 100000})
    ->Args({2, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
