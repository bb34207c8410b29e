// The real program's menus by edition ("Tableau de bord", a window the edition does not have), the
// acquisition gauge and the default point count moved by their notifications, a document that only
// opening leaves unmodified, and the file dialogs (the document's extension supplied, their titles).
#include "tests/app/carte_factice_homr.h"
#include "tests/app/programme_scripte.h"

#include <map>
#include <string>
#include <vector>

namespace {

class MenusDocumentPirox : public TProgrammeScripte {};

// "Tableau de bord": hidden without a card and in the study-board and motor-module editions; in the
// others enabled only once an input is active.
TEST_F(MenusDocumentPirox, DashboardItemByEditionAndActiveInput) {
    const struct {
        const char* Edition;
        const char* SansEntree;
        const char* AvecEntree;
    } cas[] = {
        {"pirox", "visible désactivé", "visible activé"},
        {"PiroxScope", "caché", "caché"},
        {"PiroxVorsa", "caché", "caché"},
        {"PiroxKordavi", "caché", "caché"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Edition);
        const std::string attente = std::string(c.Edition) == "pirox" ? "attends carte 60\n" : "";
        std::map<std::string, std::string> env{// Each edition with settings of its own.
                                               {"XDG_CONFIG_HOME", tmp / (std::string("config-") + c.Edition)},
                                               {"XDG_DATA_HOME", tmp / (std::string("data-") + c.Edition)}};
        if (std::string(c.Edition) == kEditionKordavi) {
            // Its board's driver library is not built: without the card standing in for it, the
            // program starts on the message "Erreur DLL ... inexistante" and waits for the user.
            DeclareCarteFacticeHOMR(kPirox, tmp.Chemin());
            env = {{"PIROX_PLATINE_FACTICE", "1 0"}};
        }
        const std::string r = Lance(attente +
                                    "entrees\n"
                                    "item Outils|Tableau de bord\n"
                                    "entrees 0\n"
                                    "item Outils|Tableau de bord\n"
                                    "quitte\n",
                                    std::chrono::seconds(120), env, "1280x1024x24",
                                    {std::string("/FNL:") + c.Edition});
        const auto etats = LignesDebutant(r, "item Outils|Tableau de bord : ");
        ASSERT_EQ(etats.size(), 2u) << r;
        EXPECT_EQ(etats[0].substr(etats[0].find(" : ") + 3).substr(0, std::string(c.SansEntree).size()), c.SansEntree)
            << r;
        EXPECT_EQ(etats[1].substr(etats[1].find(" : ") + 3).substr(0, std::string(c.AvecEntree).size()), c.AvecEntree)
            << r;
    }
}

// An item whose window the edition does not have is hidden, not greyed; where the edition has it, shown.
TEST_F(MenusDocumentPirox, ItemOfAWindowTheEditionLacksIsHidden) {
    const std::string pro = Lance("item Traitements|Calculs spécifiques|Concentration déduite\n"
                                  "menu Traitements|Calculs spécifiques|Concentration déduite\n"
                                  "quitte\n",
                                  std::chrono::seconds(120));
    EXPECT_NE(pro.find("item Traitements|Calculs spécifiques|Concentration déduite : caché"), std::string::npos) << pro;
    EXPECT_NE(pro.find("menu Traitements|Calculs spécifiques|Concentration déduite : caché"), std::string::npos) << pro;
    EXPECT_EQ(pro.find("Pas encore disponible"), std::string::npos) << pro;
    // Where the edition's menu holds it (under "Traitements" or still among the specific calculations).
    const std::string spec = Lance("item Traitements|Concentration déduite\n"
                                   "item Traitements|Calculs spécifiques|Concentration déduite\nquitte\n",
                                   std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxSpec"});
    EXPECT_NE(spec.find("Concentration déduite : visible"), std::string::npos) << spec;
}

// Code 17 without a curve moves the status bar's gauge (shown only above 0 in the spectrometry
// edition, its visibility kept in the oscilloscope one); code 55 gives the calculation engine the
// run's number of points, as a real acquisition does.
TEST_F(MenusDocumentPirox, GaugeAndDefaultPointCountFollowTheirNotifications) {
    const std::string spec = Lance("jauge\nnotifie 17 40 0\njauge\nnotifie 17 0 0\njauge\nquitte\n",
                                   std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxSpec"});
    const auto jauges = LignesDebutant(spec, "jauge ");
    ASSERT_EQ(jauges.size(), 3u) << spec;
    EXPECT_EQ(jauges[0], "jauge 0 cachee");
    EXPECT_EQ(jauges[1], "jauge 40 visible");
    EXPECT_EQ(jauges[2], "jauge 0 cachee");
    const std::string scope = Lance("notifie 17 40 0\njauge\nquitte\n", std::chrono::seconds(120), {}, "1280x1024x24",
                                    {"/FNL:PiroxScope"});
    EXPECT_EQ(DerniereLigne(scope, "jauge "), "jauge 40 cachee") << scope;

    const std::string pro = Lance("notifie 55 123 0\n"
                                  "points-defaut\n"
                                  "attends carte 60\n"
                                  "entrees 0\n"
                                  "points 60\n"
                                  "acquisition\n"
                                  "attends courbes 1 60\n"
                                  "points-defaut\n"
                                  "quitte\n",
                                  std::chrono::seconds(180));
    const auto points = LignesDebutant(pro, "points-defaut ");
    ASSERT_EQ(points.size(), 2u) << pro;
    EXPECT_EQ(points[0], "points-defaut 123");
    EXPECT_EQ(points[1], "points-defaut 60");
}

// A document only opened (by its name or through the open dialog) is unmodified: New, Open and
// Quit ask nothing. The open dialog's title has no stray "&".
TEST_F(MenusDocumentPirox, OpeningOnlyLeavesTheDocumentUnmodified) {
    const std::string doc = tmp / "lecon.pirox";
    const std::string cree = Lance("menu Fenêtres|Nouvelle fenêtre\n"
                                   "menu Traitements|Tableur\n"
                                   "menu Fenêtres|Afficheurs\n"
                                   "menu Traitements|Feuille de Calculs\n"
                                   "attends menus 60\n"
                                   "enregistre " + doc + "\n"
                                   "quitte\n",
                                   std::chrono::seconds(120));
    ASSERT_EQ(access(doc.c_str(), F_OK), 0) << cree;
    const std::string r = Lance("reponse annuler\n"
                                "ouvre " +
                                    doc +
                                    "\n"
                                    "plan\n"
                                    "modifie\n"
                                    "menu Fichier|Nouveau\n"
                                    "attends menus 60\n"
                                    "modifie\n"
                                    "ouvre " +
                                    doc +
                                    "\n"
                                    "modifie\n"
                                    "menu Fichier|Ouvrir...\n"
                                    "fichier " +
                                    doc +
                                    "\n"
                                    "attends menus 60\n"
                                    "plan\n"
                                    "modifie\n"
                                    "menu Fichier|Quitter\n",
                                std::chrono::seconds(180));
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    const auto modifie = LignesDebutant(r, "modifie ");
    ASSERT_EQ(modifie.size(), 4u) << r;
    for (const std::string& m : modifie) EXPECT_EQ(m, "modifie 0") << r;
    EXPECT_NE(r.find("fichier Ouvrir\n"), std::string::npos) << r;
    // The windows came back with the document.
    EXPECT_NE(r.find("plan Tableur | "), std::string::npos) << r;
}

// A name typed without extension is saved with the document's; another extension is refused.
TEST_F(MenusDocumentPirox, SaveDialogSuppliesTheDocumentExtension) {
    const std::string r = Lance("menu Fichier|Enregistrer sous...\n"
                                "fichier " +
                                    tmp / "tp3" +
                                    "\n"
                                    "attends menus 60\n"
                                    "menu Fichier|Enregistrer sous...\n"
                                    "fichier " +
                                    tmp / "tp4.txt" +
                                    "\n"
                                    "attends menus 60\n"
                                    "quitte\n",
                                std::chrono::seconds(120));
    EXPECT_EQ(access((tmp / "tp3.pirox").c_str(), F_OK), 0) << r;
    EXPECT_NE(access((tmp / "tp3").c_str(), F_OK), 0) << r;
    EXPECT_NE(access((tmp / "tp4.txt").c_str(), F_OK), 0) << r;
    EXPECT_NE(access((tmp / "tp4.txt.pirox").c_str(), F_OK), 0) << r;
    const auto dialogues = LignesDebutant(r, "fichier ");
    ASSERT_EQ(dialogues.size(), 2u) << r;
    EXPECT_EQ(dialogues[0], "fichier Enregistrer") << r;
    EXPECT_NE(r.find("message Fichier enregistré avec succès."), std::string::npos) << r;
    EXPECT_NE(r.find("message L'extension du fichier n'est pas correcte"), std::string::npos) << r;
}

} // namespace
