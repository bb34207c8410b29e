// On the main window over the simulated Q7 box: the texts of notification 8 turned into the list of
// "Nouveau(x) capteur(s)...", the acquisition panel's inputs, the conductimeter modes, the mode
// choices, the calibration entries of "&Edition" and the automatic calibrations, one after the other.
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/fichechoixcptq7.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "app/capteurs/fichedetectioncapteur.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/main/fichegraphique.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/acquisition/outilscarte.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "tests/app/panneau_environnement.h"
#include "tests/app/classes_etalonnage_essai.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr const char* kKRZQ7 = "{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}";
constexpr const char* kKRZQ7B = "{D3DAA642-8700-58A9-BBE0-751402FABE8B}";
constexpr const char* kPH = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
constexpr const char* kLIN01 = "{CFFA6EF5-FF61-4A66-9592-D238CE4FAC24}";

std::string TexteDetection(const std::vector<std::string>& flags, const std::vector<std::string>& ids, const char* fin = "\r") {
    std::string t;
    for (const std::string& f : flags) t += f + fin;
    t += "/";
    for (const std::string& i : ids) t += i + fin;
    return t;
}

class DetectionCapteurs : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        fiche->FDetectionAutoriser = true;
        TChoixModeCapteur::Choix = [this](TChoixMode f, int32_t e, bool marque) {
            Journal.push_back("choix " + std::to_string(static_cast<int>(f)) + " " + std::to_string(e) +
                              (marque ? " marque" : ""));
            if (PendantChoix) PendantChoix();
            return ReponseChoix;
        };
        Configuration_Fonction_Reseau()->SetValue(Fct_Afficher_Etalonnage_KRZQ7, TVariantConfig(true));
    }
    void TearDown() override {
        TChoixModeCapteur::Choix = {};
        PanneauFenetre::TearDown();
    }
    // The tests register a window of their own under that name; given back as before the test.
    TClassesEtalonnageDeCote ClassesEtalonnage{"TFicheEtalonnageKRZ_Q7"};

    // The notification as the acquisition library sends it; the calibration windows it opens are
    // recorded and closed.
    void Notifie(const std::string& texte) {
        FermantLesEtalonnages([&] { fiche->Distribue(0, 0, texte, 8); });
    }
    // Runs the action, recording and closing the calibration windows it opens.
    void FermantLesEtalonnages(const std::function<void()>& action) {
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [this] { FermeEtalonnage(); });
        t.start();
        action();
        t.stop();
    }
    void FermeEtalonnage() {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* g = qobject_cast<TFicheEtalonnage*>(m)) {
            Journal.push_back("generique " + std::to_string(g->ListeEntree->currentIndex()));
            g->reject();
        } else if (auto* b = qobject_cast<TFicheBaseEtalonnage*>(m)) {
            Journal.push_back("dediee " + std::to_string(b->EntreeSelectionnee()));
            b->reject();
        }
    }
    std::vector<std::string> Liste() {
        std::vector<std::string> r;
        TFicheDetectionCapteur* d = FicheDetectionCapteurExistante();
        for (int i = 0; d && i < d->ListBoxCapteurTavomirel->count(); ++i) {
            QListWidgetItem* it = d->ListBoxCapteurTavomirel->item(i);
            r.push_back(std::to_string(it->data(Qt::UserRole).toInt()) + " " + it->text().toStdString());
        }
        return r;
    }
    std::vector<std::string> EntreesMenu() {
        std::vector<std::string> r;
        if (TFicheDetectionCapteur* d = FicheDetectionCapteurExistante())
            for (QAction* a : d->EntreesEtalonnage()) r.push_back(a->text().toStdString() + " | " + a->toolTip().toStdString());
        return r;
    }
    QMenu* MenuEdition() { return fiche->MenuPrincipal()->Menu("&Edition"); }
    bool ModeKRZ(int32_t canal) {
        WordBool v = WB_FALSE;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Get_ModeKRZ(canal, &v));
        return v != WB_FALSE;
    }
    QPushButton* Bouton(int i) { return f->PanelEA[static_cast<size_t>(i)]; }

    std::vector<std::string> Journal;
    bool ReponseChoix = false;
    std::function<void()> PendantChoix;
};

TEST_F(DetectionCapteurs, LinesOfEveryKindListedWithTheirImagesAndEntries) {
    const int avant = MenuEdition()->actions().size();
    Entrees({});
    // CR, LF and CR LF all end a line: input 0 a conductimeter in conductance mode, 1 nothing, 2 an
    // unknown sensor, 3 a conductimeter in conductivity mode (its own catalogue entry, "... Q7 B").
    Notifie("5\r\n0\n5\r5/801\n0\r\n999\r1057\r\n");
    EXPECT_EQ(Liste(), (std::vector<std::string>{"0 Conductimètre Q7", "0 Capteur inconnu :999", "0 Conductimètre Q7 B"}));
    // Only the conductimeters, in either mode, get an entry, after the menu's own items.
    EXPECT_EQ(EntreesMenu(), (std::vector<std::string>{std::string("Conductimètre Q7 sur capteur 1 | 0#") + kKRZQ7,
                                                       std::string("Conductimètre Q7 B sur capteur 4 | 3#") + kKRZQ7B}));
    EXPECT_EQ(MenuEdition()->actions().size(), avant + 2);
    EXPECT_EQ(MenuEdition()->actions().back()->toolTip().toStdString(), std::string("3#") + kKRZQ7B);
    // Mode choices asked by identifier (the unknown sensor gets none); the conductimeter mode of
    // channels 0 and 3; both marks set by the conductimeter's key, so both get the conductimeter's
    // window.
    const std::string krz = std::to_string(static_cast<int>(TChoixMode::KRZ));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 0", "choix " + krz + " 3", "dediee 0", "dediee 3"}));
    EXPECT_TRUE(ModeKRZ(0));
    EXPECT_TRUE(ModeKRZ(3));
    // The panel's inputs with a new sensor are on.
    EXPECT_TRUE(Bouton(0)->isChecked());
    EXPECT_TRUE(Bouton(2)->isChecked());
    EXPECT_TRUE(Bouton(3)->isChecked());

    // The same text again: the previous entries removed first; nothing new, so no mode choice.
    Journal.clear();
    Notifie("4\r0\r4\r4\r/801\r0\r999\r1057\r");
    EXPECT_EQ(EntreesMenu().size(), 2u);
    EXPECT_EQ(MenuEdition()->actions().size(), avant + 2);
    EXPECT_EQ(Liste(), (std::vector<std::string>{"-1 Conductimètre Q7", "-1 Capteur inconnu :999", "-1 Conductimètre Q7 B"}));
    EXPECT_TRUE(Journal.empty());

    // A text without "/": no input handled, the entries still removed.
    Notifie("5\r5\r");
    EXPECT_TRUE(EntreesMenu().empty());
    EXPECT_TRUE(Liste().empty());
    EXPECT_EQ(MenuEdition()->actions().size(), avant);
}

TEST_F(DetectionCapteurs, RemovalClearsTheNameForXYAndTheConductimeterMode) {
    IManagerAcquisition* m = fiche->GestionManager()->FManagerAcquisition.Get();
    Notifie(TexteDetection({"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}));
    EXPECT_TRUE(ModeKRZ(0));
    EXPECT_EQ(EntreesMenu(), (std::vector<std::string>{std::string("Conductimètre Q7 sur capteur 1 | 4#") + kKRZQ7}));
    OleCheck(m->Set_NomPourXY(4, "Abscisse"));
    Notifie(TexteDetection({"0", "0", "0", "0", "1"}, {"0", "0", "0", "0", "0"}));
    std::string nom = "?";
    OleCheck(m->Get_NomPourXY(4, &nom));
    EXPECT_EQ(nom, "");
    EXPECT_FALSE(ModeKRZ(0));
    EXPECT_TRUE(EntreesMenu().empty());
    EXPECT_TRUE(Liste().empty());
}

TEST_F(DetectionCapteurs, UserAndVirtualSensorsAndDocumentReads) {
    ComPtr<ICapteurs> capteurs = fiche->GestionManager()->FManagerCapteur();
    ComPtr<ICapteur> u;
    OleCheck(capteurs->NouveauCapteurUser(u.Put()));
    OleCheck(u->Set_Nom("Capteur de la classe"));
    int32_t n = 0;
    OleCheck(capteurs->Get_NbCapteurListe(2, &n));
    ASSERT_GT(n, 0);
    Entrees({});
    ASSERT_TRUE(Bouton(2)->isEnabled());
    // A user sensor: listed under its name, no entry, the panel's input untouched. A virtual sensor
    // (-1): not listed, its input blocked.
    Notifie(TexteDetection({"0", "5", "3"}, {"0", "-1", std::to_string(65536 + n - 1)}));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"-1 Capteur de la classe"}));
    EXPECT_TRUE(EntreesMenu().empty());
    EXPECT_FALSE(Bouton(2)->isChecked());
    EXPECT_TRUE(Bouton(2)->isEnabled());
    EXPECT_FALSE(Bouton(1)->isEnabled());

    // While a document is read, only the virtual sensor's input follows.
    fiche->fLectureEnCours = true;
    Notifie(TexteDetection({"5", "1"}, {"801", "0"}));
    EXPECT_FALSE(Bouton(0)->isChecked());
    EXPECT_FALSE(Bouton(1)->isEnabled());
    Notifie(TexteDetection({"0", "5"}, {"801", "-1"}));
    fiche->fLectureEnCours = false;
    EXPECT_FALSE(Bouton(1)->isEnabled());
    Notifie(TexteDetection({"0", "1"}, {"801", "0"}));
    EXPECT_TRUE(Bouton(1)->isEnabled());
    EXPECT_FALSE(Bouton(1)->isChecked());
}

TEST_F(DetectionCapteurs, PhEntriesCaptionsAndPositions) {
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ASSERT_TRUE(a);
    OleCheck(a->Set_ModeCO2(2, WB_TRUE));
    // The pH and redox sensor on input 6 (pair 2, in CO2 mode), the pH sensor on input 5 (pair 1).
    Notifie(TexteDetection({"0", "0", "0", "0", "0", "5", "5"}, {"0", "0", "0", "0", "0", "820", "304"}));
    OleCheck(a->Set_ModeCO2(2, WB_FALSE));
    const std::vector<std::string> e = EntreesMenu();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "Capteur de pH sur capteur 2 | 5#{E4505602-8B7C-4295-BFCB-D3EA8CDD1180}");
    EXPECT_EQ(e[1], std::string("CO2 dissous sur capteur 3 | 6#") + kPH);
    const QList<QAction*> items = MenuEdition()->actions();
    EXPECT_EQ(IndexMenuEtalonnagePH[1], items.size() - 2);
    EXPECT_EQ(IndexMenuEtalonnagePH[2], items.size() - 1);
    EXPECT_EQ(IndexMenuEtalonnagePH[0], -1);
    EXPECT_EQ(IndexMenuEtalonnagePH[3], -1);
    // The next detection resets the positions.
    Notifie(TexteDetection({"0"}, {"0"}));
    EXPECT_EQ(IndexMenuEtalonnagePH[1], -1);
}

// The pH or dissolved CO2 question renames the pH sensor's entry of "&Edition", at its place.
TEST_F(DetectionCapteurs, PhQuestionRenamesTheSensorsEntry) {
    TDemandeCapteurSimule kivo{1, CS_KIVO, 0.0};
    if (controle->Carte().Detection().BoitierSimule(BS_Capteur, &kivo) != 1) GTEST_SKIP() << "pas de boîtier simulé";
    // Input 0 makes the card identify the box's sensors.
    outilscarte::IDFCapteur(0);
    ASSERT_EQ(outilscarte::IDFCapteur(5), 820);
    const auto choix = TChoixModeCapteur::Choix;
    EnregistreChoixModesCapteurs();
    TChoixModeCapteur::Choix = choix;
    Notifie(TexteDetection({"0", "0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "0", "820"}));
    ASSERT_EQ(EntreesMenu().size(), 1u);
    const int32_t index = IndexMenuEtalonnagePH[1];
    ASSERT_EQ(index, MenuEdition()->actions().size() - 1);
    struct Cas {
        int item;
        int resultat;
        const char* intitule;
    };
    for (const Cas& c : {Cas{1, 1, "CO2 dissous sur capteur 2"}, Cas{0, 2, "Capteur de pH sur capteur 2"}}) {
        SCOPED_TRACE(c.intitule);
        int r = 0;
        EXPECT_TRUE(PendantFenetreModale<TFicheChoix_pH_CO2>([&] { r = TFicheChoix_pH_CO2::Execute(5); },
                                                             [&](TFicheChoix_pH_CO2& f) {
                                                                 f.findChild<QRadioButton*>(
                                                                      "bsSkinRadioGroup1_" + QString::number(c.item))
                                                                     ->setChecked(true);
                                                                 f.bsSkinButton3->click();
                                                             }));
        EXPECT_EQ(r, c.resultat);
        EXPECT_EQ(MenuEdition()->actions().at(index)->text().toStdString(), c.intitule);
    }
    TChoixModeCapteur::ChoixPhCO2 = {};
    TChoixModeCapteur::ReglageCO2 = {};
    kivo.Genre = CS_Aucun;
    controle->Carte().Detection().BoitierSimule(BS_Capteur, &kivo);
}

TEST_F(DetectionCapteurs, DropBenchSensorShowsItsSetting) {
    ComPtr<ICapteur> banc = Capteur(kLIN01);
    ASSERT_TRUE(banc);
    OleCheck(banc->Set_IDF(300));
    Notifie(TexteDetection({"5"}, {"300"}));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_EQ(Vus[0], "2:" + MsgReglageBancDeChute());
}

TEST_F(DetectionCapteurs, AutomaticCalibrationsFollowOneAnotherUnderTheirKeys) {
    TGestionEtalonnage::EnregistreClasse(
        {"TFicheEtalonnageKRZ_Q7", [](QWidget* o, int32_t e) { return new TFicheBaseEtalonnage(o, e); }});
    // Two conductimeters plugged together: each its mode choice, then each its window in turn.
    Notifie(TexteDetection({"0", "0", "0", "0", "5", "5"}, {"0", "0", "0", "0", "801", "1057"}));
    const std::string krz = std::to_string(static_cast<int>(TChoixMode::KRZ));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 4", "choix " + krz + " 5", "dediee 4", "dediee 5"}));
    // The key off: no window.
    Journal.clear();
    Configuration_Fonction_Reseau()->SetValue(Fct_Afficher_Etalonnage_KRZQ7, TVariantConfig(false));
    Notifie(TexteDetection({"0", "0", "0", "0", "1", "1"}, {"0", "0", "0", "0", "0", "0"}));
    Notifie(TexteDetection({"0", "0", "0", "0", "5", "5"}, {"0", "0", "0", "0", "801", "1057"}));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 4", "choix " + krz + " 5"}));
    // A choice that changed the mode: the sensor is no longer new (no calibration, not marked new).
    Journal.clear();
    Configuration_Fonction_Reseau()->SetValue(Fct_Afficher_Etalonnage_KRZQ7, TVariantConfig(true));
    ReponseChoix = true;
    Notifie(TexteDetection({"0", "0", "0", "0", "1", "1"}, {"0", "0", "0", "0", "0", "0"}));
    Notifie(TexteDetection({"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 4"}));
    EXPECT_TRUE(Liste().empty());
}

// A new sensor sets the graphs following the acquisition to the run's range; a sensor unplugged does not.
TEST_F(DetectionCapteurs, NewSensorRecalibratesTheGraphs) {
    fiche->CreationPlanDeTravail();
    TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
    ASSERT_NE(plan, nullptr);
    TFrameGraphique2D* g = plan->FournirGraphique(0)->FrameGraphique2D1;
    g->FeuilleGraphique->FAbscisseTemporel = true;
    Entrees({0});
    PointsEtTe("100", "10 ms");
    const double duree = f->EditDureeTotal->Value();
    ASSERT_GT(duree, 0);
    auto abscisse = [g] {
        double xmin, xmax, a, b, c, d;
        bool y2;
        g->RecuperePlage(xmin, xmax, a, b, c, d, y2);
        return std::pair<double, double>{xmin, xmax};
    };
    struct Cas {
        const char* nom;
        std::vector<std::string> flags, ids;
        std::pair<double, double> plage;
    };
    const Cas cas[] = {
        {"branché", {"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}, {0, duree}},
        {"débranché", {"0", "0", "0", "0", "1"}, {"0", "0", "0", "0", "0"}, {-1, 1}},
        {"inchangé", {"0", "0", "0", "0", "4"}, {"0", "0", "0", "0", "801"}, {-1, 1}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        g->AffectePlage(-1, 1, -5, 5, -5, 5, false, false);
        Notifie(TexteDetection(c.flags, c.ids));
        EXPECT_EQ(abscisse(), c.plage);
    }
}

TEST_F(DetectionCapteurs, NoSecondAnalysisDuringAChoiceNorWhileClosing) {
    bool dejaVu = false;
    PendantChoix = [&] {
        if (dejaVu) return;
        dejaVu = true;
        // A modal mode window is open: the next notification starts no analysis.
        fiche->Distribue(0, 0, TexteDetection({"5"}, {"999"}), 8);
    };
    Notifie(TexteDetection({"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"0 Conductimètre Q7"}));
    // One choice, then the sensor's own calibration.
    const std::string krz = std::to_string(static_cast<int>(TChoixMode::KRZ));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 4", "dediee 4"}));
    PendantChoix = {};
    fiche->fFermetureEnCours = true;
    Notifie(TexteDetection({"5"}, {"999"}));
    fiche->fFermetureEnCours = false;
    EXPECT_EQ(Liste(), (std::vector<std::string>{"0 Conductimètre Q7"}));
}

TEST_F(DetectionCapteurs, CalibrationEntryClickReadsTheCardThenChoosesTheModeThenCalibrates) {
    ChargeRX4();
    TGestionEtalonnage::EnregistreClasse(
        {"TFicheEtalonnageKRZ_Q7", [](QWidget* o, int32_t e) { return new TFicheBaseEtalonnage(o, e); }});
    Configuration_Fonction_Reseau()->SetValue(Fct_Afficher_Etalonnage_KRZQ7, TVariantConfig(false));
    auto clic = [this] {
        Notifie(TexteDetection({"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}));
        const std::vector<QAction*> entrees = FicheDetectionCapteurExistante()->EntreesEtalonnage();
        ASSERT_EQ(entrees.size(), 1u);
        EXPECT_EQ(entrees[0]->text().toStdString(), "Conductimètre Q7 sur canal 1");
        Journal.clear();
        FermantLesEtalonnages([&] { entrees[0]->trigger(); });
    };
    // The conductimeter: its mode choice, then its window on that input.
    OleCheck(Factice->SetIdCapteur(4, 801));
    clic();
    const std::string krz = std::to_string(static_cast<int>(TChoixMode::KRZ));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + krz + " 4", "dediee 4"}));
    // The card reports no sensor on input 4: nothing more.
    OleCheck(Factice->SetIdCapteur(4, 0));
    clic();
    EXPECT_TRUE(Journal.empty()) << ::testing::PrintToString(Journal);
}

// The click makes the acquisition library look for sensors before anything else: the conductimeter
// the card now reports on input 4, which the library had not seen yet, has its curve's name on the
// input by the time its mode is asked.
TEST_F(DetectionCapteurs, CalibrationEntryClickLooksForSensorsBeforeTheChoice) {
    ChargeRX4();
    Configuration_Fonction_Reseau()->SetValue(Fct_Afficher_Etalonnage_KRZQ7, TVariantConfig(false));
    TGestionEtalonnage::EnregistreClasse(
        {"TFicheEtalonnageKRZ_Q7", [](QWidget* o, int32_t e) { return new TFicheBaseEtalonnage(o, e); }});
    IManagerAcquisition* m = fiche->GestionManager()->FManagerAcquisition.Get();
    Notifie(TexteDetection({"0", "0", "0", "0", "5"}, {"0", "0", "0", "0", "801"}));
    const std::vector<QAction*> entrees = FicheDetectionCapteurExistante()->EntreesEtalonnage();
    ASSERT_EQ(entrees.size(), 1u);
    OleCheck(Factice->SetIdCapteur(4, 801));
    PendantChoix = [this] {
        std::string nom;
        OleCheck(outilscarte::Entree(4)->Get_Nom(&nom));
        Journal.push_back("nom " + nom);
    };
    Journal.clear();
    OleCheck(m->Set_DetectionCapteurActive(WB_TRUE));
    FermantLesEtalonnages([&] { entrees[0]->trigger(); });
    OleCheck(m->Set_DetectionCapteurActive(WB_FALSE));
    ASSERT_GE(Journal.size(), 3u) << ::testing::PrintToString(Journal);
    for (const std::string& j : Journal) {
        if (j.rfind("nom ", 0) == 0) {
            EXPECT_EQ(j, "nom Sigma");
        }
    }
    const std::string krz = std::to_string(static_cast<int>(TChoixMode::KRZ));
    EXPECT_EQ(std::vector<std::string>(Journal.end() - 3, Journal.end()),
              (std::vector<std::string>{"choix " + krz + " 4", "nom Sigma", "dediee 4"}));
}

// The edition with the nerve study: its menu item follows the nerve sensors found.
class DetectionCapteursNerf : public DetectionCapteurs {
protected:
    std::string Edition() const override { return "PiroxBio"; }
};

TEST_F(DetectionCapteursNerf, NerveItemEnabledOnlyWithANerveSensor) {
    ASSERT_TRUE(Configuration_Fonction_Reseau()->FDEFINE_Nerf);
    QAction* nerf = fiche->MenuPrincipal()->Action("Impulsionnerveuse1");
    ASSERT_NE(nerf, nullptr);
    Notifie(TexteDetection({"5", "0"}, {"801", "0"}));
    EXPECT_FALSE(nerf->isEnabled());
    // The electrocardiograph asks its mode and makes the nerve study available.
    Journal.clear();
    Notifie(TexteDetection({"4", "5"}, {"801", "1592"}));
    EXPECT_EQ(Journal, (std::vector<std::string>{"choix " + std::to_string(static_cast<int>(TChoixMode::ECG)) + " 1",
                                                 "generique 1"}));
    EXPECT_TRUE(nerf->isEnabled());
    Notifie(TexteDetection({"4", "1"}, {"801", "0"}));
    EXPECT_FALSE(nerf->isEnabled());
}

} // namespace
