// The calculation sheet window running a loop of 100,000 passes ("x = 0 / REPETER 100000 / x = x+1 /
// FIN"), shown (offscreen, 800 x 600), each result sent to it as the program's dispatcher sends it
// (notification 56, the waiting events served every 10 ms). Goal: under 1 s. Beside it, the same sheet run
// by the document alone, its results going nowhere: the window's share is the difference.
// Then the loop "x = 0 / REPETER 100000 / x = x+1 / FIN / y = x" with every notice going through the
// program's callback and dispatcher to the main window's work plan, graph 1 showing a recording of
// 1000 points (goal: under 1 s), and the same with no graph open.
#include "banc.h"
#include "plan_hors_ecran.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichegraphique.h"
#include "app/processing/fichecalcul.h"
#include "core/program/callbackedition.h"
#include "core/program/dispatch/dispatcheurnotifications.h"
#include "shared/affichages.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

// Callback for the benchmarks that bypass the program's dispatcher: it passes the sheet's results
// (type 56: line in p1, text in p3) to a replaceable handler and drops other notices.
class TCallBack : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t, const std::string& p3, int32_t type) noexcept override {
        // Avertir is noexcept, so an exception leaving it would end the process; the handler's
        // work therefore runs inside SafeCall, whose result is returned.
        return SafeCall([&] {
            // An empty Resultat is a normal state, and calling an empty std::function throws,
            // hence the test. The windowless benchmark relies on it to let its results go nowhere.
            if (type == 56 && Resultat) Resultat(p1, p3);
        });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse, WordBool* accepte,
                              std::string*, int32_t*) noexcept override {
        // Each question is answered at once with 0 and "not accepted", so no dialog can stall a
        // run. Null output pointers are tolerated, and the last two outputs are left untouched.
        if (reponse) *reponse = 0;
        if (accepte) *accepte = WB_FALSE;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    // The handler may capture a benchmark's locals by reference, so it must be emptied before
    // those locals go.
    std::function<void(int32_t, const std::string&)> Resultat;
};

// A base rather than a member: bases are built in the order listed, so the callback exists before
// banc::TDocument, which receives it in its constructor, and is released after it. Keep it first
// in the list of bases.
struct Retour {
    ComPtr<TCallBack> callback = TExceptionCOM::Create<TCallBack>();
};

struct Environnement : Retour, banc::TDocument {
    Environnement() : banc::TDocument(callback.Get()) {
        banc::ApplicationHorsEcran();
        // The graph services are set from this document's own objects, so they must be withdrawn
        // before the document goes.
        DefinitServicesGraphe(edition.Get(), traitement.Get());
    }
    // A destructor's body runs before the bases are destroyed: the document still exists while the
    // handler is emptied and the graph services are withdrawn.
    ~Environnement() {
        callback->Resultat = {};
        DefinitServicesGraphe(nullptr, nullptr);
    }
    // Reads x back from the document's constants, which lets a benchmark check that the loop
    // really ran to its end.
    double X() {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        double x = 0;
        OleCheck(c->Get_ValeurParNom("x", &x));
        return x;
    }
};

// The first line resets x, so every execution ends at 100000 however many iterations came before,
// and the final check holds for any iteration count.
const char* const kBoucle = "x = 0\nREPETER 100000\nx = x+1\nFIN";

// Building and showing the window and setting its text stay outside the timed loop; only
// ExecuterCalcul is measured, with the display of results and the events served during it.
void BM_FeuilleCalculBoucle100k(benchmark::State& state) {
    Environnement e;
    auto fiche = std::make_unique<TFicheCalcul>();
    fiche->resize(800, 600);
    fiche->show();
    QApplication::processEvents();
    // As the program's dispatcher: the waiting events served every 10 ms.
    auto servis = std::chrono::steady_clock::time_point{};
    // Called for each result while the calculation is still running, so the window is updated from
    // inside ExecuterCalcul.
    e.callback->Resultat = [&](int32_t ligne, const std::string& texte) {
        fiche->AfficheResultatLigne(ligne, texte);
        if (std::chrono::steady_clock::now() - servis >= std::chrono::milliseconds(10)) {
            QCoreApplication::processEvents();
            // The time is taken after serving, so the 10 ms exclude the serving itself: events
            // served from 12 ms to 17 ms are next served by the first result at 27 ms or later.
            servis = std::chrono::steady_clock::now();
        }
    };
    fiche->bsSkinRichEditLigneCalcul->setPlainText(kBoucle);
    for (auto _ : state) fiche->ExecuterCalcul();
    if (e.X() != 100000) state.SkipWithError("la boucle n'a pas compté jusqu'au bout");
    // The handler refers to fiche and servis, so it is emptied before the window is destroyed.
    e.callback->Resultat = {};
    fiche.reset();
}

// Same four lines given straight to the document's sheet. Resultat is never set, so each result
// notice still reaches the callback but costs no display.
void BM_FeuilleCalculBoucle100kSansFenetre(benchmark::State& state) {
    Environnement e;
    ComPtr<IFeuilleCalcul> f;
    OleCheck(e.edition->FeuilleCalcul(f.Put()));
    const std::string lignes[] = {"x = 0", "REPETER 100000", "x = x+1", "FIN"};
    for (int32_t i = 0; i < 4; ++i) OleCheck(f->Set_Ligne(i, lignes[i]));
    for (auto _ : state) OleCheck(f->Calculer());
    if (e.X() != 100000) state.SkipWithError("la boucle n'a pas compté jusqu'au bout");
}

// The main window as the dispatcher sees it: its work plan, and the sheet's results written into
// the sheet window, the waiting events served after each.
class TProgrammeBanc : public IProgrammeNotifie {
public:
    // The pointers handed out here are borrowed: Programme fills them in and owns the window and
    // the plan.
    IPlanDeTravailNotifie* PlanDeTravail() override { return Plan; }
    IAffichages* Affichages() override { return Aff; }
    void TraiteMessagesEnAttente() override { QCoreApplication::processEvents(); }
    // From here on, most answers are fixed: no acquisition, no emission, a clock that stays at 0,
    // and requests that do nothing. The work measured is thus the calculation, the dispatch, the
    // plan and the sheet window.
    double DureeEchantillonnage() override { return 0; }
    uint64_t TickCount() override { return 0; }
    bool AFrameAcquisition() override { return false; }
    bool AFrameEmission() override { return false; }
    int32_t TypeCadencementActuel() override { return 0; }
    bool ModeXYActif() override { return false; }
    bool IsModeXYSelectionne() override { return false; }
    void LireParametreAcquisition() override {}
    void Selectunite() override {}
    void MAJ_CourbeEmise() override {}
    void RafraichirPopupSortie() override {}
    void TraiterAction(const std::string&) override {}
    void MAJ_Selection() override {}
    void AfficheStatut(const std::string&) override {}
    void AfficheJauge(int32_t, bool, bool) override {}
    bool DetectionAutorisee() override { return false; }
    bool FermetureEnCours() override { return false; }
    void LanceMosaiqueAuto() override {}
    void DemarreMiniChronometre() override {}
    bool TableauDeBordExiste() override { return false; }
    void DemandeMAJTableauDeBord() override {}
    void MAJTableauDeBord() override {}
    bool LanceCalculAuto() override { return false; }
    void AfficheDetectionCapteur(const std::string&) override {}
    void AfficheProprieteDe(const std::string&) override {}
    void DeplaceLesPointLoiCouple(const std::string&) override {}
    bool ChronometreActif() override { return false; }
    void TickChronometre() override {}
    bool AnimationMoteurVisible() override { return false; }
    void AnimationMoteurEtatSuivant() override {}
    void ExecuterCalcul() override {}
    void AfficheResultatLigne(int32_t ligne, const std::string& texte) override {
        // Fiche is null until the window has been shown and again once teardown starts; a result
        // arriving then is dropped.
        if (Fiche) Fiche->AfficheResultatLigne(ligne, texte);
    }
    void CalculAutomatiqueFFT() override {}
    void RafraichirListeCourbes() override {}
    void CourbeModifier(const std::string&) override {}
    void VerifCourbe(const std::string&) override {}
    void VerifieNomCourbe() override {}
    void AffichageModifie(bool, int32_t, bool) override {}
    void VerifieCourbe() override {}
    void TableurMAJ() override {}
    void MoteurCalculNbPointDefaut(int32_t) override {}
    IPlanDeTravailNotifie* Plan = nullptr;
    IAffichages* Aff = nullptr;
    TFicheCalcul* Fiche = nullptr;
};

// The main window's side of the document's callback: every notice dispatched by the program's table.
class THoteBanc : public THoteCallBack {
public:
    // Keeps a reference, so the dispatcher must outlive this host.
    explicit THoteBanc(TDispatcheurNotifications& d) : D(d) {}
    void Distribue(int32_t p1, int32_t p2, const std::string& p3, int32_t type) override {
        D.Distribue(p1, p2, p3, type);
    }
    bool AcquisitionEnCours() override { return false; }
    int32_t MessageDlg(const std::string&, int32_t, uint32_t) override { return 0; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void AfficheErreur(const std::string&) override {}
    void AfficheMessage(const std::string&) override {}
    TDispatcheurNotifications& D;
};

// Same arrangement as Retour, with the program's own callback class: built before the document,
// released after it.
struct RetourProgramme {
    ComPtr<TCallBackEdition> callback = TExceptionCOM::Create<TCallBackEdition>();
};

// The document with the program's callback, the work plan off screen and the sheet window shown.
struct Programme : RetourProgramme, banc::TDocument {
    explicit Programme(bool avecGraphe)
        : banc::TDocument(callback.Get()), dispatcheur(programme, Edition()), hote(dispatcheur) {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        // The callback gets its host only now, when the dispatcher and the host are fully built.
        callback->SetHote(&hote);
        plan = banc::PlanHorsEcran(fond, classeur, liaison, 1600, 1000);
        programme.Plan = plan.get();
        programme.Aff = affichages.Get();
        if (avecGraphe) {
            // A graph window is added only if the plan has none visible, since the benchmark then
            // insists on exactly one.
            if (plan->NombreFicheGraphiqueVisible() == 0) plan->AjouterFenetre(TF_Graphique, true);
            TFrameGraphique2D* f = plan->FournirGraphique(0)->FrameGraphique2D1;
            ComPtr<ICourbe2D> k;
            OleCheck(courbes->CreationCourbe2DEx("EA0", "t", "", "", 1000, WB_FALSE, WB_TRUE, k.Put()));
            banc::RemplitSinus(k, 1000);
            TGUID g{};
            OleCheck(k->Get_IDF(&g));
            ComPtr<IAffichage> a;
            OleCheck(affichages->PlaceCourbe(g, g, 7, f->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_FALSE, WB_FALSE,
                                             a.Put()));
            // Sizing, scaling and the first full drawing happen here, so their cost stays out of
            // the timed loop.
            f->Resize();
            f->CalibrageGlobal(false);
            f->TraceTotal();
            graphe = f;
        }
        fiche = std::make_unique<TFicheCalcul>();
        fiche->resize(800, 600);
        fiche->show();
        programme.Fiche = fiche.get();
        // Serves the events raised by showing the window before any timing starts.
        QApplication::processEvents();
    }
    ~Programme() {
        // Order matters: the sheet window is unhooked before it is destroyed, the plan goes before
        // the tab bar and the area it was made with, and the host is detached while it still
        // exists, since members are destroyed after this body.
        programme.Fiche = nullptr;
        fiche.reset();
        plan.reset();
        classeur.reset();
        fond.reset();
        callback->SetHote(nullptr);
        DefinitServicesGraphe(nullptr, nullptr);
    }
    // Static because the constructor calls it in its initialiser list, before the members are
    // built. Only the calculation sheet's switch is changed from the defaults.
    static TEditionDispatch Edition() {
        TEditionDispatch e;
        e.FeuilleCalcul = true;
        return e;
    }
    double Constante(const char* nom) {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        double v = 0;
        OleCheck(c->Get_ValeurParNom(nom, &v));
        return v;
    }

    // Declaration order is construction order: dispatcheur is built from programme, and hote from
    // dispatcheur. Moving one of them would hand over an object not yet built.
    TProgrammeBanc programme;
    TDispatcheurNotifications dispatcheur;
    THoteBanc hote;
    std::unique_ptr<QMdiArea> fond;
    std::unique_ptr<QTabBar> classeur;
    TLiaisonClasseurFenetre liaison;
    std::unique_ptr<TManagerPlanDeTravail> plan;
    std::unique_ptr<TFicheCalcul> fiche;
    // Borrowed from the plan; stays null when no graph was asked for, which the loop below tests.
    TFrameGraphique2D* graphe = nullptr;
};

void BoucleDansLeProgramme(benchmark::State& state, bool avecGraphe) {
    Programme p(avecGraphe);
    // Checks the scene before timing: one visible graph or none, as asked, otherwise the two
    // benchmarks would not differ as their names say.
    if (p.plan->NombreFicheGraphiqueVisible() != (avecGraphe ? 1 : 0)) {
        state.SkipWithError("pas de graphe");
        return;
    }
    p.fiche->bsSkinRichEditLigneCalcul->setPlainText("x = 0\nREPETER 100000\nx = x+1\nFIN\ny = x");
    // Baseline taken after the setup, so the drawings made by the constructor are not counted.
    const int fusions = p.graphe ? p.graphe->ImageFlickerCentre->NombreFusions() : 0;
    for (auto _ : state) {
        // The replay of queued notices that follows belongs to the timed part, so work put off
        // during the calculation still counts.
        p.fiche->ExecuterCalcul();
        // The notices queued meanwhile, replayed as the program does once idle.
        p.callback->BoucleMessageAttente.Exexute();
    }
    // y is assigned only after FIN, so 100000 here shows both that the loop finished and that the
    // line after it ran.
    if (p.Constante("y") != 100000) state.SkipWithError("la boucle n'a pas compté jusqu'au bout");
    // Average per execution: a counter going from 3 to 43 over 2 iterations gives 20. The test
    // avoids a null graph and a division by zero.
    if (p.graphe && state.iterations() > 0)
        state.counters["redessins"] =
            static_cast<double>(p.graphe->ImageFlickerCentre->NombreFusions() - fusions) / static_cast<double>(state.iterations());
}

void BM_FeuilleCalculBoucle100kGrapheOuvert(benchmark::State& state) {
    BoucleDansLeProgramme(state, true);
}

void BM_FeuilleCalculBoucle100kSansGraphe(benchmark::State& state) {
    BoucleDansLeProgramme(state, false);
}

} // namespace

// No iteration count is set, so the library chooses it and may call a benchmark several times;
// each call therefore builds and tears down its whole environment.
BENCHMARK(BM_FeuilleCalculBoucle100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeuilleCalculBoucle100kSansFenetre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeuilleCalculBoucle100kGrapheOuvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeuilleCalculBoucle100kSansGraphe)->Unit(benchmark::kMillisecond);
