// The work plan inside the main window and its document: the layout saved between the display
// manager's block and the program's own, read back in the same arrangement, a damaged layout listed
// once while the curves load, and the new document with its one graph window.
#include "app/graph/framegraphique2d.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/document/fichierdocument.h"
#include "shared/courbes.h"
#include "tests/app/application_test.h"
#include "tests/core/config_environnement.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>

namespace {

// Drives a real main window through saving, resetting and reopening a document, and reads the
// results from its work plan. The fixture builds the window after the application and the
// configurations, and creates the work plan as a separate step that the tests need before they
// touch a graph. Dialogs are answered by a recorder, so a test can check which messages a
// reopening raised. The save tests also read the written file as text, either to check the order
// of its blocks or to alter it before opening it again.
class PlanDocument : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations(
            [](TConfiguration_Fonction_Local& l) { l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so")); });
        // Installed before the main window is built, so messages raised during its construction
        // are recorded too. Each entry is the dialog type's number, a colon and the text, hence
        // the "1:" prefix expected further down.
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue t, const std::string& texte, uint32_t) {
            Vus.push_back(std::to_string(static_cast<int>(t)) + ":" + texte);
            return reponse::OK;
        });
        fiche = std::make_unique<TFicheMainBase>();
        fiche->resize(1200, 900);
        fiche->CreationPlanDeTravail();
        doc = Chemin("plan" + SuffixeDocument());
    }
    void TearDown() override {
        // The window goes first, while its dialogs still have an answer. The responder captures
        // this fixture, so it must be removed before the fixture is destroyed.
        fiche.reset();
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }
    TManagerPlanDeTravail& Plan() { return *fiche->ManagerPlanDeTravail(); }

    std::unique_ptr<TFicheMainBase> fiche;
    std::string doc;
    std::vector<std::string> Vus;
};

TEST_F(PlanDocument, DispositionEnregistreeEtRelue) {
    ASSERT_EQ(Plan().NombreFicheGraphiqueVisible(), 1);
    ASSERT_EQ(fiche->ClasseurFenetre->count(), 1);
    ASSERT_EQ(fiche->PlanDeTravail(), &Plan());
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2D("U", 3, c.Put()));
    Plan().AjouterFenetre(TF_Graphique, true);
    Plan().FournirGraphique(0)->setGeometry(10, 20, 300, 200);
    // The two heights differ (200 and 250), so windows restored in swapped order would not pass.
    Plan().FournirGraphique(1)->setGeometry(320, 20, 300, 250);
    ASSERT_TRUE(fiche->Save(doc, true));

    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    const size_t courbes = texte.find("<BLOC-COURBES "), fenetres = texte.find("<BLOC-FENETRES "),
                 pirox = texte.find("<BLOC-PIROX ");
    ASSERT_NE(fenetres, std::string::npos);
    EXPECT_LT(courbes, fenetres);
    EXPECT_LT(fenetres, pirox);
    // The search restarts one character after the first match, which would otherwise be found
    // again: the layout must be written only once.
    EXPECT_EQ(texte.find("<BLOC-FENETRES ", fenetres + 1), std::string::npos);

    // Back to a single graph before reading, so that the two windows found afterwards can only
    // come from the document.
    fiche->Init(true, false);
    EXPECT_EQ(Plan().NombreFicheGraphiqueVisible(), 1);
    EXPECT_EQ(fiche->ClasseurFenetre->count(), 1);
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    ASSERT_EQ(Plan().NombreFicheGraphiqueVisible(), 2);
    EXPECT_EQ(fiche->ClasseurFenetre->count(), 2);
    EXPECT_EQ(Plan().FournirGraphique(0)->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(Plan().FournirGraphique(1)->geometry(), QRect(320, 20, 300, 250));
    EXPECT_TRUE(fiche->fSauvegardeOk);
}

TEST_F(PlanDocument, DispositionEndommageeSignaleeUneFois) {
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2D("U", 2, c.Put()));
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    // Five visible graphs in the layout: more than the plan may show.
    const size_t d = texte.find("<VISIBLE>True</VISIBLE>", texte.find("<BLOC-FENETRES "));
    ASSERT_NE(d, std::string::npos);
    // The inner rfind returns d itself; searching again from d - 1 gives the tag opened just
    // before VISIBLE, taken as the window's element. With "<AB><VISIBLE>", d is 4, debut 0 and nom
    // "AB"; the 3 added to fin covers the "</" and ">" of the closing tag.
    const size_t debut = texte.rfind('<', texte.rfind('<', d) - 1);
    const std::string nom = texte.substr(debut + 1, texte.find_first_of(" >", debut) - debut - 1);
    const size_t fin = texte.find("</" + nom + ">", debut) + nom.size() + 3;
    const std::string item = texte.substr(debut, fin - debut);
    // The original plus four copies make five. Inserting at fin leaves everything before it in
    // place, so the same offset serves each time.
    for (int i = 0; i < 4; ++i) texte.insert(fin, item);
    fichierblocs::EcritFichier(doc, {texte}, true);
    fiche->Init(true, false);
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_EQ(Vus[0], "1:Impossible de lire:\r\nLes fenêtres\r\n");
    ComPtr<ICourbe2D> lue;
    // The refused layout must not cost the document its curves.
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe("U", lue.Put()));
    EXPECT_TRUE(lue);
}

// The graphs follow the main window: the options' function keys show their optional items, and
// the curve menu's properties item is disabled while the main window runs an acquisition.
TEST_F(PlanDocument, GraphesSuiventLaFenetrePrincipale) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    // Both values are applied in turn, so the items must follow the setting whatever state they
    // started in.
    for (bool dispo : {false, true}) {
        r->SetValue(Fct_MarqueurAcquisition, dispo);
        r->SetValue(Fct_Tangente, dispo);
        // Kept off in both passes: enabling the tangent must not bring the tangent method with it.
        r->SetValue(Fct_Methodedestangentes, false);
        Plan().GereOption();
        // All four graphs are checked, including those not shown, since a hidden one can be opened
        // later.
        for (int i = 0; i < 4; ++i) {
            TFrameGraphique2D* f = Plan().FournirGraphique(i)->FrameGraphique2D1;
            EXPECT_EQ(f->Marqueurdacquisition1->menuAction()->isVisible(), dispo) << i;
            EXPECT_EQ(f->TangenteDispo(), dispo) << i;
            EXPECT_FALSE(f->MethodeTangenteDispo()) << i;
        }
    }
    TFrameGraphique2D* f = Plan().FournirGraphique(0)->FrameGraphique2D1;
    // Shown as it will be once the properties window exists (a hidden action reads as disabled).
    f->Proprits2->setVisible(true);
    for (bool acquisition : {true, false}) {
        fiche->AcqusitionEnCours = acquisition;
        // Emitting the signal by hand runs the menu's preparation without opening a popup. Going
        // from true to false also checks that the item is enabled again.
        emit f->PopupMenuCourbe->aboutToShow();
        EXPECT_EQ(f->Proprits2->isEnabled(), !acquisition);
    }
}

} // namespace
