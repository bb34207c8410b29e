// The real program under Xvfb on the simulated Q7 box, driven by its test script hook and quitting
// through its own menu: opening a document, printing, a new document (on the untouched program too)
// and a language change leave it unmodified, so that quitting asks nothing; a recording still makes
// quitting ask, and printing after it does not hide it.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

namespace {

class QuestionEnregistrementPirox : public TProgrammeScripte {};

TEST_F(QuestionEnregistrementPirox, SeuleUneModificationFaitPoserLaQuestion) {
    const std::string doc = tmp / "lecon.pirox", pdf = tmp / "lecon.pdf";
    // A new document on the untouched program; a recorded and saved document; then a real change,
    // printed: quitting asks to save it.
    const std::string avant = Lance("reponse non\nmenu Fichier|Nouveau\nattends menus 60\nmodifie\n"
                                    "entrees 0\npoints 20\nte 1 ms\nacquisition\nenregistre " +
                                    doc + "\nmodifie\nacquisition\nmodifie\nimprime " + pdf +
                                    " graphes\nmodifie\nreponse non\nmenu Fichier|Quitter\n");
    EXPECT_EQ(LignesDebutant(avant, "modifie"),
              (std::vector<std::string>{"modifie 0", "modifie 0", "modifie 1", "modifie 1"}))
        << avant;
    EXPECT_NE(avant.find("imprime 1 feuilles\n"), std::string::npos) << avant;
    EXPECT_EQ(LignesDebutant(avant, "message "),
              (std::vector<std::string>{"message Fichier enregistré avec succès.",
                                        "message Voulez-vous enregistrer le fichier " + doc + " ?"}))
        << avant;

    // Opening it, printing, a new document, the language changed in the options: each leaves the
    // document unmodified; quitting asks nothing.
    const std::string apres = Lance("ouvre " + doc + "\nmodifie\nimprime " + pdf +
                                    " graphes\nmodifie\n"
                                    "reponse non\nmenu Fichier|Nouveau\nattends menus 60\nmodifie\n"
                                    "menu Outils|Options\ncontrole bsSkinListBoxCategorie 8\n"
                                    "controle RadioAnglais 1\ncontrole BoutonOK\nattends menus 60\nmodifie\n"
                                    "reponse non\nmenu Fichier|Quitter\n");
    EXPECT_EQ(apres.find(": absent"), std::string::npos) << apres;
    EXPECT_NE(apres.find("imprime 1 feuilles\n"), std::string::npos) << apres;
    EXPECT_EQ(LignesDebutant(apres, "modifie"), std::vector<std::string>(4, "modifie 0")) << apres;
    EXPECT_EQ(LignesDebutant(apres, "message "), std::vector<std::string>{}) << apres;
}

} // namespace
