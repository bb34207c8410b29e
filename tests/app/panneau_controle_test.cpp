// Starting acquisitions from the main window over the simulated Q7 box: each timing type starts its
// run with the panel's values, the trigger, pre-trigger and XY settings reach the card, a timed run
// fills the inputs' curves, and "Emettre" leaves the outputs at 0 V; the start of a timed run sets the
// formulas' point count and the markers; the status text during and between runs.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/messages.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/instances/receptioninstance.h"
#include "shared/marqueurs.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"

#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QStatusBar>
#include <QSpinBox>

namespace {

// Records the run asked for instead of running it.
struct TLancementNote : TLancementAcquisition {
    // The list belongs to the test, which still reads it after SetLancement has taken the recorder
    // away by unique_ptr.
    std::vector<std::string>& journal;
    explicit TLancementNote(std::vector<std::string>& j) : journal(j) {}
    void AutoSet() override { journal.push_back("AutoSet"); }
    int32_t Start() override {
        journal.push_back("Start");
        return points;
    }
    // What Start reports back to the caller. A test sets it before handing the launcher over; the
    // formulas test uses it to follow the value into the calculation engine.
    int32_t points = 0;
    // std::to_string writes doubles with six decimals, so a variation of 0.5 is recorded as
    // "0.500000"; the expected strings must be written the same way.
    void StartEvenementiel(int32_t a, int32_t r, double v) override {
        journal.push_back("StartEvenementiel " + std::to_string(a) + " " + std::to_string(r) + " " +
                          std::to_string(v));
    }
    // The unnamed fourth argument is left out of the record, so a change in that value goes
    // unnoticed by the tests that compare these strings. StartTRMS below does the same.
    void StartMoindrePoint(double t, double d, int32_t e, double, int32_t s) override {
        journal.push_back("StartMoindrePoint " + std::to_string(t) + " " + std::to_string(d) + " " +
                          std::to_string(e) + " " + std::to_string(s));
    }
    void StartTRMS(double t, double d, int32_t e, double, int32_t type) override {
        journal.push_back("StartTRMS " + std::to_string(t) + " " + std::to_string(d) + " " + std::to_string(e) +
                          " " + std::to_string(type));
    }
    // Only the first number, the abscissa input, the flag and the last string are recorded; the
    // other two strings are ignored.
    void PasAPas(int32_t n, const std::string&, int32_t a, bool t, const std::string&, const std::string& nom) override {
        journal.push_back("PasAPas " + std::to_string(n) + " " + std::to_string(a) + " " + (t ? "1" : "0") + " " + nom);
    }
};

// Reads the trigger back from the card's own acquisition interface, not from the panel or the
// parameters, so a test sees what PreparationAcquisition really delivered.
TDeclanchement DeclenchementCarte() {
    ComPtr<IAcquisition> a;
    OleCheck(GetInstanceCarte()->Acquisition(a.Put()));
    TDeclanchement d;
    OleCheck(a->Get_Declanchement(&d));
    return d;
}

// Input numbers in the order the card holds them: the total is asked first, then each position
// from 0 to n - 1. The order is part of the result, and callers compare the whole vector.
std::vector<int32_t> OrdreVoies() {
    ComPtr<IAcquisition> a;
    OleCheck(GetInstanceCarte()->Acquisition(a.Put()));
    int32_t n = 0;
    OleCheck(a->Get_OrdreVoie_NombreTotal(&n));
    std::vector<int32_t> r;
    for (int32_t i = 0; i < n; ++i) {
        int32_t v = 0;
        OleCheck(a->Get_OrdreVoie_Liste(i, &v));
        r.push_back(v);
    }
    return r;
}

class PanneauControle : public PanneauFenetre {};

// The cases run in sequence on one panel and build on each other: each starts from the widgets as
// the previous one left them. Reordering or removing a case can change what the following ones
// launch.
TEST_F(PanneauControle, ChaqueCadencementLanceSaMesure) {
    std::vector<std::string> journal;
    controle->SetLancement(std::make_unique<TLancementNote>(journal));
    Entrees({0, 1});
    struct Cas {
        const char* nom;
        std::function<void()> prepare;
        bool trms;
        std::string attendu;
    };
    // The RMS case prepares nothing: it keeps the automatic timed settings of the case before it
    // and differs only by the trms flag, which turns StartMoindrePoint into StartTRMS with the
    // same arguments.
    const Cas cas[] = {
        {"temporelle", [&] { Page(f->TS_Temporelle); PointsEtTe("100", "1 ms"); }, false, "Start"},
        {"périodique", [&] { f->CasePeriodique->click(); }, false, "AutoSet"},
        {"temporelle auto",
         [&] {
             // A second click undoes the one made by the periodic case; without it the periodic
             // timing would stay ticked. The emptied point count and the duration of 3 then lead
             // to StartMoindrePoint.
             f->CasePeriodique->click();
             f->EditNbPoint->clear();
             f->EditDureeTotal->SetValue(3);
         },
         false, "StartMoindrePoint 1.000000 3.000000 -1 0"},
        {"valeurs efficaces", [&] {}, true, "StartTRMS 1.000000 3.000000 -1 0"},
        {"XY",
         [&] {
             Page(f->TS_XY);
             f->bsSkinComboBoxAbscisse->setCurrentIndex(1);
             // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
             // the test emits it for whatever the panel does on that signal.
             emit f->bsSkinComboBoxAbscisse->activated(1);
             f->bsSkinComboBoxReference->setCurrentIndex(0);
             emit f->bsSkinComboBoxReference->activated(0);
             f->bsSkinEditVariation->SetValue(0.5);
         },
         false, "StartEvenementiel 1 0 0.500000"},
        {"pas à pas",
         [&] {
             Page(f->TS_PasAPas);
             f->EditNomAbscisse->setText("Volume");
         },
         false, "PasAPas 0 -1 0 Volume"},
    };
    for (const Cas& k : cas) {
        // Emptied for each case so that a size of 1 proves that this run called a single launch
        // method, and so that journal[0] belongs to it.
        journal.clear();
        k.prepare();
        fiche->Execute([&] { controle->ActionAcquisition(k.trms); });
        // An assertion rather than an expectation, because the next line reads journal[0], which
        // does not exist if nothing was launched.
        ASSERT_EQ(journal.size(), 1u) << k.nom;
        EXPECT_EQ(journal[0], k.attendu) << k.nom;
        EXPECT_FALSE(fiche->AcqusitionEnCours) << k.nom;
        EXPECT_TRUE(fiche->menuBar()->isEnabled()) << k.nom;
    }
}

TEST_F(PanneauControle, MesureTemporelleRemplitLesCourbesDesEntrees) {
    Entrees({0, 1});
    PointsEtTe("200", "1 ms");
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
    // The total follows from the two entries: 200 points of 1 ms make 0.2 s.
    EXPECT_NEAR(f->EditDureeTotal->Value(), 0.2, 1e-9);
    controle->ActionAcquisition(false);
    EXPECT_EQ(NbPoints(IDFCourbe(0)), 200);
    EXPECT_EQ(NbPoints(IDFCourbe(1)), 200);
    EXPECT_FALSE(fiche->AcqusitionEnCours);
}

TEST_F(PanneauControle, DeclenchementPreTrigEtXYVersLaCarte) {
    Entrees({0, 2});
    PointsEtTe("100", "1 ms");
    ASSERT_FALSE(f->PanelSynchro->isHidden());
    // Source: the second active input (items "Aucune", "Externe", EA0, EA2).
    ASSERT_EQ(f->ComboBoxSynchro->count(), 4);
    // Index 3 of the list is EA2. TagSynchro holds the input number, 2, and not the position in
    // the list, which also counts the two fixed sources.
    f->ComboBoxSynchro->setCurrentIndex(3);
    emit f->ComboBoxSynchro->activated(3);
    EXPECT_EQ(f->TagSynchro, 2);
    f->ComboBoxSens->setCurrentIndex(1);
    f->bsSkinEditSeuilSynchro->SetValue(0.5);
    ASSERT_FALSE(f->bsSkinComboBoxPreTrig->isHidden());
    f->bsSkinComboBoxPreTrig->setCurrentIndex(2);
    // The order matters: the widgets are first copied into the parameters, then the preparation
    // sends the parameters to the card. Skipping the copy would send the settings of an earlier
    // state.
    controle->Parametre().IHMToParametreAcquisition(true, false);
    controle->PreparationAcquisition(false);
    TDeclanchement d = DeclenchementCarte();
    // The falling direction chosen at index 1 arrives as -1, and the third pre-trigger choice as
    // 50.
    EXPECT_EQ(d.Entree, 2);
    EXPECT_EQ(d.Sens, -1);
    EXPECT_DOUBLE_EQ(d.Niveau, 0.5);
    EXPECT_EQ(d.PreTrigger, 50);
    EXPECT_EQ(OrdreVoies(), (std::vector<int32_t>{0, 2}));

    // External, rising: no input, direction 2.
    f->ComboBoxSynchro->setCurrentIndex(1);
    // The widgets changed here reach the card only through the same two calls as above, copy then
    // preparation, so both are repeated before the trigger is read again.
    emit f->ComboBoxSynchro->activated(1);
    f->ComboBoxSens->setCurrentIndex(0);
    EXPECT_EQ(f->DeclanchemantSelectionne(), TD_Externe_Rising);
    EXPECT_TRUE(f->bsSkinEditSeuilSynchro->isHidden());
    controle->Parametre().IHMToParametreAcquisition(true, false);
    controle->PreparationAcquisition(false);
    d = DeclenchementCarte();
    EXPECT_EQ(d.Entree, -1);
    EXPECT_EQ(d.Sens, 2);

    // The XY page keeps input numbers; the run receives ranks among the active inputs.
    Page(f->TS_XY);
    // Only the active inputs are listed, EA0 and EA2. Index 1 therefore means input 2: number and
    // rank differ here, which would not show with inputs 0 and 1.
    ASSERT_EQ(f->bsSkinComboBoxAbscisse->count(), 2);
    f->bsSkinComboBoxAbscisse->setCurrentIndex(1);
    emit f->bsSkinComboBoxAbscisse->activated(1);
    EXPECT_EQ(f->TagAbscisse, 2);
    controle->Parametre().IHMToParametreAcquisition(true, false);
    EXPECT_EQ(controle->Parametre().NumeroVoieAbscisse, 2);
    // Showing the XY page is what selects timing type 4; no other setting was changed for it.
    EXPECT_EQ(controle->Parametre().TypeCadencement(), 4);
    // No external source and no pre-trigger in XY.
    f->RemplirTypeDeclanchement();
    EXPECT_EQ(f->ComboBoxSynchro->findText(QString::fromStdString(MsgExterne())), -1);
    EXPECT_EQ(f->NbSourcesFixes(), 1);
}

TEST_F(PanneauControle, EmettreLaisseLesSortiesAZero) {
    Entrees({0});
    PointsEtTe("100", "1 ms");
    TFrameEmissionParam* s1 = e->Panneau(0);
    s1->CaseSortieActive->click();
    EXPECT_FALSE(s1->bsSkinPanelSortie->isHidden());
    s1->BoutonsortieCarre->click();
    EXPECT_FALSE(s1->bsSkinSpinEditRapportCyclique->isHidden());
    // A maximum of 4 gives the wave a level other than 0 V, so finding the output at zero
    // afterwards means something.
    s1->TrackBarMaximumSortie->setValue(4);
    ASSERT_TRUE(controle->SortieActiveEtOk(controle->Parametre(), 0));
    e->bsSkinButtonEmettreSortie->click();
    ComPtr<ISorties> sortie;
    OleCheck(GetInstanceCarte()->Sorties(0, sortie.Put()));
    int32_t zero = 0;
    // The code for 0 V is asked of the output itself, since a converter's code for 0 V need not be
    // 0. The simulated box's raw DAC value is then compared with that code.
    OleCheck(sortie->AnalogiqueToNumerique(0.0, &zero));
    EXPECT_EQ(controle->Carte().Detection().BoitierSimule(BS_ValeurDAC), zero);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    // The output's curve holds the emitted square wave.
    TGUID idf{};
    OleCheck(fiche->GestionManager()->FManagerAcquisition->IDF_CourbeSortie(0, &idf));
    // The output's curve takes its length from the panel's point count, 100.
    EXPECT_EQ(NbPoints(GUIDToString(idf)), 100);
}

} // namespace

namespace {

// A timed run hands its point count to the formulas; the markers of the last run are freed unless
// the new curves are added to the old ones.
TEST_F(PanneauControle, DebutDUneMesureTemporellePointsDesFormulesEtMarqueurs) {
    std::vector<std::string> journal;
    auto lancement = std::make_unique<TLancementNote>(journal);
    // Set before the launcher is moved away. 321 differs from the 100 points typed in the panel,
    // so finding it in the engine proves that the value returned by Start was used.
    lancement->points = 321;
    controle->SetLancement(std::move(lancement));
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    ASSERT_NE(r, nullptr);
    // The configuration and the engine's default point count are changed by this test; both old
    // values are kept here and put back at the end so that they don't leak into what runs next.
    const bool avecMarqueurs = r->FMarqueur_Acquisition;
    r->FMarqueur_Acquisition = true;
    ComPtr<IMoteurCalcul> moteur;
    OleCheck(fiche->GestionManager()->FTraitement->CoMoteurCalcul(moteur.Put()));
    int32_t defautAvant = 0;
    OleCheck(moteur->Get_NbPointDefaut(&defautAvant));
    ComPtr<IMarqueurs> marqueurs = fiche->GestionManager()->FManagerMarqueurAcquisition();
    ASSERT_NE(marqueurs, nullptr);
    // Takes a free marker from the manager and places it at t. The returned pointer keeps the
    // marker reachable after the run, to see whether it was released.
    auto marque = [&](double t) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->MarqueurLibre(m.Put()));
        OleCheck(m->Set_Temps(t));
        return m;
    };
    auto temps = [](IMarqueur* m) {
        double t = 0;
        OleCheck(m->Get_Temps(&t));
        return t;
    };
    Entrees({0});
    PointsEtTe("100", "1 ms");

    ComPtr<IMarqueur> ancien = marque(0.25);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    ASSERT_EQ(journal, std::vector<std::string>{"Start"});
    int32_t defaut = 0;
    OleCheck(moteur->Get_NbPointDefaut(&defaut));
    EXPECT_EQ(defaut, 321);
    // A freed marker is recognised by its time, which has gone from 0.25 back to NaN.
    EXPECT_TRUE(std::isnan(temps(ancien.Get())));

    // With the add box ticked, the next run keeps the earlier curves, so the marker placed at 0.5
    // must still have its time afterwards.
    f->CaseAjout->click();
    ComPtr<IMarqueur> garde = marque(0.5);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_DOUBLE_EQ(temps(garde.Get()), 0.5);

    r->FMarqueur_Acquisition = avecMarqueurs;
    OleCheck(moteur->Set_NbPointDefaut(defautAvant));
}

// Between runs the status bar names the card, or the instance that holds it.
TEST_F(PanneauControle, TexteDeReposCarteOuInstanceQuiLaTient) {
    std::string info;
    OleCheck(outilscarte::Manager()->Get_InfoCarte(&info));
    EXPECT_EQ(controle->TexteStatusBarre(), info);
    // The loan state is reached through a function and is not part of the fixture's panel, so it
    // is reset on the last line; otherwise the card would still appear held by "Capture".
    PretCarte().Pretee = true;
    PretCarte().NomEmprunteur = "Capture";
    EXPECT_EQ(controle->TexteStatusBarre(), "Carte bloquée par Capture");
    PretCarte() = TPretCarte{};
}

// During a run the status bar says so; the runs that F10 lengthens say that too.
TEST_F(PanneauControle, StatutPendantLaMesure) {
    // Copies the status text from inside the launch call, the moment when the run is in progress;
    // by the time ActionAcquisition returns, the idle text is back.
    struct TLancementStatut : TLancementAcquisition {
        TFicheMainBase& fiche;
        std::string vu;
        explicit TLancementStatut(TFicheMainBase& f) : fiche(f) {}
        int32_t Start() override {
            vu = fiche.statusBar()->currentMessage().toStdString();
            return 0;
        }
        void StartMoindrePoint(double, double, int32_t, double, int32_t) override {
            vu = fiche.statusBar()->currentMessage().toStdString();
        }
    };
    auto lancement = std::make_unique<TLancementStatut>(*fiche);
    // The raw pointer is taken before the move and stays usable while controle keeps this
    // launcher, that is, until another SetLancement.
    TLancementStatut* l = lancement.get();
    controle->SetLancement(std::move(lancement));
    Entrees({0});
    PointsEtTe("100", "1 ms");
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_EQ(l->vu, "Acquisition en cours...");
    f->EditNbPoint->clear();
    // Clearing the text from code does not send editingFinished, which Qt emits on Enter or loss
    // of focus; it is emitted by hand so the panel takes the empty count into account and moves to
    // type 5.
    emit f->EditNbPoint->editingFinished();
    ASSERT_EQ(f->TypeCadencementActuel(false), 5);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_EQ(l->vu, "Acquisition en cours... (F10 pour prolonger)");
    EXPECT_EQ(fiche->statusBar()->currentMessage().toStdString(), controle->TexteStatusBarre());
}

// Which outputs a run may use on the Q7 box (one output): an active output in the timed
// acquisition only; in the motor set-point edition every output the card has.
TEST_F(PanneauControle, SortiesUtilisablesSelonCadencementEtEdition) {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    ASSERT_NE(r, nullptr);
    const bool moteur = r->FDEFINE_MOTEUR;
    TParametreAcquisition p;
    struct Cas {
        bool moteur;
        bool active;
        int32_t cadencement;
        int32_t sortie;
        bool utilisable;
    };
    // Without the motor edition, output 0 passes only when active and with type 2; types 5 and 4
    // refuse it. With the motor edition, an inactive output 0 passes even with type 5, but output
    // 1 is still refused because the box has a single output.
    const Cas cas[] = {
        {false, true, 2, 0, true},   {false, false, 2, 0, false}, {false, true, 5, 0, false},
        {false, true, 4, 0, false},  {false, true, 2, 1, false},  {true, false, 5, 0, true},
        {true, false, 2, 1, false},
    };
    for (const Cas& k : cas) {
        r->FDEFINE_MOTEUR = k.moteur;
        // Both activity flags get the same value, so the refusal of output 1 in the case {false,
        // true, 2, 1} comes from the card's number of outputs and not from an inactive flag.
        p.SortieActive = p.SortieActive2 = k.active;
        p.SetTypeCadencement(k.cadencement);
        EXPECT_EQ(controle->SortieActiveEtOk(p, k.sortie), k.utilisable)
            << "moteur " << k.moteur << " active " << k.active << " type " << k.cadencement << " sortie "
            << k.sortie;
    }
    r->FDEFINE_MOTEUR = moteur;
}

// A timed run whose start fails in the professional edition: only points that cannot be stored ask
// for fewer points; any other failure says its own cause, and a stop says nothing.
TEST_F(PanneauControle, LEchecDuDemarrageDitSaPropreCause) {
    struct TLancementEchoue : TLancementAcquisition {
        HRESULT code = CODE_ERREUR;
        std::string texte;
        // Throws whatever code and text the current case has put in the launcher, through the
        // pointer l kept by the test.
        int32_t Start() override { throw EOleSysError(texte, code); }
    };
    auto lancement = std::make_unique<TLancementEchoue>();
    TLancementEchoue* l = lancement.get();
    controle->SetLancement(std::move(lancement));
    Entrees({0});
    Page(f->TS_Temporelle);
    PointsEtTe("100", "1 ms");
    const std::string moins = "Veuillez diminuer le nombre de points \r\nou augmenter la durée totale de "
                              "l'acquisition \r\nou bien la valeur du Te.";
    const std::string formule = "Erreur dans la formule : variable inconnue « Var1 », position 1";
    const std::string tableaux = "Les tableaux de l'entrée EA1 ne peuvent pas recevoir 100 points";
    const std::string nombre = "Nombre de points impossible : 100 (de 1 à 50)";
    struct Cas {
        HRESULT code;
        std::string texte, vu;
    };
    // The first three cases share CODE_ERREUR, so the code alone cannot decide: the text of
    // MsgPlusDeMemoire is what leads to the advice about fewer points. A stop stays silent both
    // with CODE_ARRET and as a CODE_ERREUR whose text is "Arrêt par l'utilisateur".
    const Cas cas[] = {
        {CODE_ERREUR, MsgPlusDeMemoire(), moins}, {CODE_ERREUR, formule, formule},
        {CODE_ERREUR, tableaux, tableaux},         {CODE_INFORMATION, nombre, nombre},
        {CODE_ARRET, "Arrêt", ""},                 {CODE_ERREUR, "Arrêt par l'utilisateur", ""},
    };
    for (const Cas& k : cas) {
        // Messages accumulate in Vus, so it is emptied to compare each case with its own messages
        // only.
        Vus.clear();
        l->code = k.code;
        l->texte = k.texte;
        // The exception thrown by Start does not reach the test: run through Execute, the failure
        // ends up as a message in Vus, or as nothing for a stop.
        fiche->Execute([&] { controle->ActionAcquisition(false); });
        std::vector<std::string> textes;
        // Each entry has a prefix ending at its first colon, which is cut off. Later colons stay,
        // as in "Nombre de points impossible : 100". An entry without a colon is kept whole, since
        // npos + 1 wraps to 0.
        for (const std::string& v : Vus) textes.push_back(v.substr(v.find(':') + 1));
        // Comparing whole lists also catches a failure reported twice, or a message shown for a
        // stop.
        EXPECT_EQ(textes, k.vu.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.vu}) << k.texte;
        EXPECT_FALSE(fiche->AcqusitionEnCours) << k.texte;
    }
}

} // namespace
