// External calculation functions on the real main window: the definitions read from the installed
// file only, the dialog's fields, the parameters text and the source handed to a test library, the
// curve it makes in the document, the library unloaded after "Calcul"; library names outside the
// folder and files or folders writable by others refused, nothing loaded; the "Fonction Externe"
// menu filled from the installed file only.
#include "../chemins_construction.h"
#include "app/main/fichemainbase.h"
#include "app/main/ficheparametrefonctionexterne.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/processing/depotcourbe.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/gestionfctexterne.h"
#include "shared/courbes.h"
#include "tests/app/application_test.h"
#include "tests/core/config_environnement.h"
#include "tests/valeurs_courbe.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <sys/stat.h>

namespace {

const std::string kDossierFixture = std::string(CheminConstruction()) + "/lib/pirox/FonctionsExternes/";
const std::string kFixture = "libfixture_fonction_externe.so";

struct TDefinitionTest {
    std::string nom, dll, fct, parametres, aides;
};

class FonctionsExternes : public EnvironnementConfig, protected ValeursCourbe {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations([](TConfiguration_Fonction_Local& l) {
            l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            l.SetValue(FctL_Repertoire_Skin, CheminConstruction("/share/pirox/Skin/"));
        });
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Messages.push_back(texte);
            return reponse::OK;
        });
        std::filesystem::create_directories(Chemin("share"));
        ::chmod(Chemin("share").c_str(), 0755);
        Definitions = Chemin("share/Fonctions_Externe.pvx");
        // The test library as the build installs it, in a folder of the test's own with the usual modes.
        Bibliotheques = Chemin("libs");
        std::filesystem::create_directories(Bibliotheques);
        std::filesystem::copy_file(kDossierFixture + kFixture, Bibliotheques + "/" + kFixture);
        ::chmod(Bibliotheques.c_str(), 0755);
        ::chmod((Bibliotheques + "/" + kFixture).c_str(), 0755);
        TGestionFctExterne::DefinitEmplacements(Definitions, Bibliotheques + "/");
        fiche = std::make_unique<TFicheMainBase>();
    }
    void TearDown() override {
        delete TFicheParametreFonctionExterne::Courante();
        fiche.reset();
        TGestionFctExterne::DefinitEmplacements({}, {});
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }

    void EcritDefinitions(const std::vector<TDefinitionTest>& definitions) {
        TGestionFctExterne g;
        for (const TDefinitionTest& d : definitions) {
            TDefinition_FctExterne* e = g.FListe.Ajoute();
            e->FNom = d.nom;
            e->FNom_DLL = d.dll;
            e->FNom_Fct_DLL = d.fct;
            auto lignes = [](const std::string& t, TStringList& l) {
                size_t p = 0;
                while (p < t.size()) {
                    size_t f = t.find('\n', p);
                    if (f == std::string::npos) f = t.size();
                    l.Add(t.substr(p, f - p));
                    p = f + 1;
                }
            };
            lignes(d.parametres, e->FListeParametres);
            lignes(d.aides, e->FListeHintParametres);
        }
        g.Ecrire(Definitions, TGestionFctExterne::Tag, true);
        ::chmod(Definitions.c_str(), 0644);
    }
    ComPtr<ICourbes2D> Courbes() { return fiche->GestionManager()->FManagerCourbe2D(); }
    ComPtr<ICourbe2D> Cherche(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->RechercherCourbe(nom, c.Put()));
        return c;
    }
    size_t NbBibliotheques() { return CoChargeInterface::Chargement()->Tab_NomDLL().size(); }

    std::unique_ptr<TFicheMainBase> fiche;
    std::vector<std::string> Messages;
    std::string Definitions, Bibliotheques;
};

const std::vector<TDefinitionTest> kDefinitions = {
    {"Doubler", kFixture, "", "  Gain \nDécalage\nOrdre", "Multiplie\n  Ajoute "},
    {"Autre", kFixture, "FctCalculTest", "Valeur", ""},
};

// The dialog of a definition: not modal, three labels and edits placed on their rows, the hints
// trimmed and the third edit without one; "Calcul" passes "1¤¤3" and no source to the library named
// "Create_" + the name, whose curve appears in the document; the library is unloaded afterwards. A
// source dropped from the curve list is passed and shown by name; only curves and representations
// are taken.
TEST_F(FonctionsExternes, LeDialogueAppelleLaBibliotheque) {
    // Without the installed file: nothing.
    std::string liste = "x";
    TFicheParametreFonctionExterne::FournirListeFonctionExterne(liste);
    EXPECT_EQ(liste, "");
    EXPECT_FALSE(TFicheParametreFonctionExterne::Execute(0));
    EXPECT_EQ(TFicheParametreFonctionExterne::Courante(), nullptr);

    EcritDefinitions(kDefinitions);
    TFicheParametreFonctionExterne::FournirListeFonctionExterne(liste);
    EXPECT_EQ(liste, "Doubler\r\nAutre\r\n");
    EXPECT_FALSE(TFicheParametreFonctionExterne::Execute(0));
    TFicheParametreFonctionExterne* f = TFicheParametreFonctionExterne::Courante();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), "Fonctions Externes");
    EXPECT_EQ(f->PanelSource0->text(), "Glisser la courbe source ici...");
    EXPECT_EQ(f->FLesFctExternePirox.FListe.Item(0)->NomFctDLL(), "Create_Doubler");
    EXPECT_EQ(f->FLesFctExternePirox.FListe.Item(1)->NomFctDLL(), "FctCalculTest");
    ASSERT_EQ(f->Labels.size(), 3u);
    ASSERT_EQ(f->Champs.size(), 3u);
    const char* noms[] = {"Gain", "Décalage", "Ordre"};
    const char* aides[] = {"Multiplie", "Ajoute", ""};
    for (int k = 0; k < 3; ++k) {
        const size_t i = static_cast<size_t>(k);
        EXPECT_EQ(f->Labels[i]->objectName(), QString("Label_%1").arg(k));
        EXPECT_EQ(f->Labels[i]->text(), noms[k]);
        EXPECT_EQ(f->Labels[i]->geometry().topLeft(), QPoint(8, 50 + 24 * k));
        EXPECT_EQ(f->Labels[i]->width(), 150);
        EXPECT_EQ(f->Champs[i]->objectName(), QString("Champ_%1").arg(k));
        EXPECT_EQ(f->Champs[i]->text(), "");
        EXPECT_EQ(f->Champs[i]->toolTip(), aides[k]);
        EXPECT_EQ(f->Champs[i]->geometry().topLeft(), QPoint(160, 50 + 24 * k));
        EXPECT_EQ(f->Champs[i]->width(), 257);
        EXPECT_GE(f->height(), f->Champs[i]->geometry().bottom() + 40);
    }

    const size_t chargees = NbBibliotheques();
    f->Champs[0]->setText("1");
    f->Champs[2]->setText("3");
    EXPECT_EQ(f->TexteParametres(), "1¤¤3");
    f->BoutonValider->click();
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(NbBibliotheques(), chargees);
    ComPtr<ICourbe2D> sans = Cherche("ExtN");
    ASSERT_TRUE(sans);
    const std::vector<double> y = Valeurs(sans, false);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[0], 1);
    EXPECT_TRUE(std::isnan(y[1]));
    EXPECT_EQ(y[2], 3);
    EXPECT_EQ(Valeurs(sans, true), (std::vector<double>{-1, -1, -1}));

    // The source: a curve of the list; a drag from elsewhere is refused and a drag that names no
    // curve shows "Aucune".
    ComPtr<ICourbe2D> u;
    OleCheck(Courbes()->CreationCourbe2D("U", 5, u.Put()));
    fiche->RejoueMessagesDifferes();
    QCoreApplication::processEvents();
    QMimeData texte;
    texte.setText("U");
    EXPECT_FALSE(f->PanelSource0DragOver(&texte));
    ASSERT_TRUE(DeposeCourbeDeLaListe(f->PanelSource0, "U"));
    EXPECT_EQ(f->PanelSource0->text(), "U");
    f->BoutonValider->click();
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    ComPtr<ICourbe2D> avec = Cherche("ExtS");
    ASSERT_TRUE(avec);
    EXPECT_EQ(Valeurs(avec, true), (std::vector<double>{5, 5, 5}));
    f->PanelSource0DragDrop(&texte);
    EXPECT_EQ(f->PanelSource0->text(), "Aucune");

    // A second definition replaces the dialog; its export is the one named.
    EXPECT_FALSE(TFicheParametreFonctionExterne::Execute(1));
    TFicheParametreFonctionExterne* g = TFicheParametreFonctionExterne::Courante();
    ASSERT_NE(g, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(g->Champs.size(), 1u);
    g->Champs[0]->setText("7");
    g->BoutonValider->click();
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    // The earlier result is not changed: a second "ExtN" is made.
    int32_t n = 0;
    OleCheck(Courbes()->Get_NbElement(&n));
    EXPECT_EQ(n, 4);
}

// Library names with a folder, "..", or an absolute path, a library or folder writable by others,
// and a definitions file writable by others are refused with a message; nothing is loaded and no
// curve is made.
TEST_F(FonctionsExternes, LesBibliothequesHorsDuDossierSontRefusees) {
    const std::string dossier = Bibliotheques;
    const struct {
        const char* cas;
        std::string dll;
        mode_t dossier, fichier;
        const char* attendu;
    } cas[] = {
        {"remontée", "../FonctionsExternes/" + kFixture, 0755, 0755, "n'est pas acceptée"},
        {"chemin absolu", kDossierFixture + kFixture, 0755, 0755, "n'est pas acceptée"},
        {"point point", "..", 0755, 0755, "n'est pas acceptée"},
        {"bibliothèque modifiable", kFixture, 0755, 0777, "modifié par d'autres"},
        {"dossier modifiable", kFixture, 0777, 0755, "modifié par d'autres"},
        {"groupe", kFixture, 0755, 0775, "modifié par d'autres"},
    };
    for (const auto& c : cas) {
        ::chmod(dossier.c_str(), c.dossier);
        ::chmod((dossier + "/" + kFixture).c_str(), c.fichier);
        EcritDefinitions({{"Doubler", c.dll, "", "A", ""}});
        delete TFicheParametreFonctionExterne::Courante();
        EXPECT_FALSE(TFicheParametreFonctionExterne::Execute(0));
        TFicheParametreFonctionExterne* f = TFicheParametreFonctionExterne::Courante();
        ASSERT_NE(f, nullptr) << c.cas;
        const size_t chargees = NbBibliotheques();
        Messages.clear();
        f->BoutonValider->click();
        ASSERT_EQ(Messages.size(), 1u) << c.cas;
        EXPECT_NE(Messages[0].find(c.attendu), std::string::npos) << c.cas << " : " << Messages[0];
        EXPECT_EQ(NbBibliotheques(), chargees) << c.cas;
        EXPECT_FALSE(Cherche("ExtN")) << c.cas;
    }
    ::chmod(dossier.c_str(), 0755);
    ::chmod((dossier + "/" + kFixture).c_str(), 0755);

    // An export the library lacks: the loader's message, the library unloaded again.
    EcritDefinitions({{"Doubler", kFixture, "Absente", "A", ""}});
    delete TFicheParametreFonctionExterne::Courante();
    TFicheParametreFonctionExterne::Execute(0);
    ASSERT_NE(TFicheParametreFonctionExterne::Courante(), nullptr);
    const size_t chargees = NbBibliotheques();
    Messages.clear();
    TFicheParametreFonctionExterne::Courante()->BoutonValider->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Absente"), std::string::npos) << Messages[0];
    EXPECT_EQ(NbBibliotheques(), chargees);

    // The definitions file itself, or its folder, writable by others: nothing is offered.
    delete TFicheParametreFonctionExterne::Courante();
    EcritDefinitions(kDefinitions);
    for (const auto& [chemin, mode] : {std::pair{Definitions, 0666}, std::pair{Chemin("share"), 0777}}) {
        ::chmod(chemin.c_str(), static_cast<mode_t>(mode));
        std::string liste = "x";
        TFicheParametreFonctionExterne::FournirListeFonctionExterne(liste);
        EXPECT_EQ(liste, "") << chemin;
        EXPECT_THROW(TFicheParametreFonctionExterne::Execute(0), std::exception) << chemin;
        EXPECT_EQ(TFicheParametreFonctionExterne::Courante(), nullptr);
        ::chmod(chemin.c_str(), chemin == Definitions ? 0644 : 0755);
    }
}

// The menu lists the installed definitions only when there is one; its item opens the dialog of
// that definition.
TEST_F(FonctionsExternes, LeMenuSuitLeFichierInstalle) {
    QAction* menu = fiche->MenuPrincipal()->Action("MenuExterne");
    ASSERT_NE(menu, nullptr);
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_FALSE(menu->isVisible());

    EcritDefinitions(kDefinitions);
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_NE(menu->menu(), nullptr);
    QStringList items;
    for (QAction* a : menu->menu()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"Doubler", "Autre"}));
    QAction* autre = fiche->MenuPrincipal()->ParChemin("Traitements|Fonction Externe|Autre");
    ASSERT_NE(autre, nullptr);
    autre->trigger();
    TFicheParametreFonctionExterne* f = TFicheParametreFonctionExterne::Courante();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fIndex, 1);
    ASSERT_EQ(f->Labels.size(), 1u);
    EXPECT_EQ(f->Labels[0]->text(), "Valeur");

    std::filesystem::remove(Definitions);
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
