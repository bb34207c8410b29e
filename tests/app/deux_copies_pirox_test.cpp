// Two copies of the real program, each of its own session (folders of its own) on one display, open
// the same document of a shared folder: the second to save is asked before replacing the first one's
// save, and "Non" saves its own version elsewhere, the first one's kept.
#include "tests/app/programme_scripte.h"

#include "core/program/document/fichierdocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DeuxCopiesPirox : public TProgrammeScripte {
protected:
    // A copy started on that display with the folders of the session named.
    std::unique_ptr<TProcessusTest> Copie(const std::string& session, const std::string& display,
                                          const std::string& script) {
        const std::string d = tmp / session;
        fs::create_directories(d + "/run");
        fs::permissions(d + "/run", fs::perms::owner_all);
        std::ofstream(d + "/script.txt") << script;
        return std::make_unique<TProcessusTest>(Programme, std::vector<std::string>{},
                                                std::map<std::string, std::string>{
                                                    {"XDG_RUNTIME_DIR", d + "/run"},
                                                    {"XDG_CONFIG_HOME", d + "/config"},
                                                    {"XDG_DATA_HOME", d + "/data"},
                                                    {"HOME", d},
                                                    {"QT_QPA_PLATFORM", "xcb"},
                                                    {"DISPLAY", display},
                                                    {"PIROX_SCRIPT_PANNEAU", d + "/script.txt"},
                                                    {"PIROX_SCRIPT_RAPPORT", d + "/rapport.txt"}},
                                                d);
    }
};

TEST_F(DeuxCopiesPirox, LaSecondeAEnregistrerDemandeAvantDeRemplacer) {
    fs::create_directories(tmp / "classe");
    const std::string ref = tmp / "classe/mesure.pirox", ailleurs = tmp / "classe/la-mienne.pirox";
    const std::string premier = Lance("entrees 0\npoints 20\nte 1 ms\nacquisition\nenregistre " + ref + "\nquitte\n");
    ASSERT_TRUE(fs::exists(ref)) << premier;
    // Each copy tells the other where it is by a file of its own.
    const std::string ouvertA = tmp / "a-ouvert", enregistreB = tmp / "b-enregistre";
    TAffichageVirtuel affichage;
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();
    auto a = Copie("a", affichage.Display(),
                   "ouvre " + ref + "\npoints 55\nremplace " + ouvertA + " " + ref + "\nattends fichier " + enregistreB +
                       " 600\nreponse non\nmenu Fichier|Enregistrer...\nfichier " + ailleurs +
                       "\nattends menus 120\nping\nquitte\n");
    auto b = Copie("b", affichage.Display(),
                   "attends fichier " + ouvertA + " 600\nouvre " + ref + "\npoints 77\nenregistre " + ref +
                       "\nremplace " + enregistreB + " " + ref + "\nquitte\n");
    EXPECT_EQ(b->Attend(std::chrono::seconds(900)), 0) << b->Sortie();
    EXPECT_EQ(a->Attend(std::chrono::seconds(900)), 0) << a->Sortie();
    const std::string ra = LitFichierTest(tmp / "a/rapport.txt"), rb = LitFichierTest(tmp / "b/rapport.txt");
    SCOPED_TRACE("a:\n" + ra + "\nb:\n" + rb);
    const std::string question = "message Le fichier " + ref +
                                 " a été modifié par un autre programme depuis qu'il a été ouvert ou enregistré "
                                 "ici. Voulez-vous le remplacer ? (« Non » : l'enregistrer sous un autre nom)";
    // The first to save is not asked; the second is, once, and saves elsewhere.
    EXPECT_EQ(LignesDebutant(rb, "message "), std::vector<std::string>{"message Fichier enregistré avec succès."});
    EXPECT_EQ(LignesDebutant(ra, question).size(), 1u);
    EXPECT_EQ(LignesDebutant(ra, "message Fichier enregistré avec succès.").size(), 1u);
    const std::string ping = DerniereLigne(ra, "ping ");
    EXPECT_EQ(ping.substr(ping.size() - ailleurs.size()), ailleurs) << ping;
    // The first one's work kept in the shared file, the second one's in its own.
    std::string texteRef, texteAilleurs;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(ref, texteRef, ansi));
    ASSERT_TRUE(fichierdocument::Lit(ailleurs, texteAilleurs, ansi));
    EXPECT_NE(texteRef.find("<NBPOINTSCADENCEMENTTEMPORELLE>77<"), std::string::npos);
    EXPECT_NE(texteAilleurs.find("<NBPOINTSCADENCEMENTTEMPORELLE>55<"), std::string::npos);
}

} // namespace
