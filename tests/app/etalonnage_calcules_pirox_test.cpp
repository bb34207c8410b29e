// The real program under Xvfb on the simulated PCI card, driven by its test script hook: a pH and redox
// sensor put on a connector is found by the sensor detection, whose automatic calibration opens its
// window; the entry the detection adds to "&Edition" opens it again, where "Redox" switches the signal
// to the pair's second input and "Terminer" closes it.
#include "tests/app/programme_scripte.h"

namespace {

class EtalonnageCalculePirox : public TProgrammeScripte {};

TEST_F(EtalonnageCalculePirox, PhEtRedoxDepuisLeBranchementEtLeMenuEdition) {
    const std::string r = Lance("menu Outils|Options\n"
                                "controle bsSkinListBoxCategorie 0\n"
                                "controle bsSkinComboBoxInterface 0\n"
                                "controle BoutonOK\n"
                                "statut\n"
                                "capteur 1 code 48\n"
                                "etalonnage attends 60\n"
                                "detection\n"
                                "etalonnage\n"
                                "menu Edition|Capteur de pH et redox sur canal 0\n"
                                "etalonnage\n"
                                "controle BoutonRedox\n"
                                "etalonnage\n"
                                "controle bsSkinButton1\n"
                                "etalonnage\n"
                                "capteur 1 KIVO-X\n"
                                "quitte\n");
    EXPECT_NE(r.find("statut Kalto-PCI - Tavomirel"), std::string::npos) << r;
    EXPECT_EQ(r.find("pas de boîtier simulé"), std::string::npos) << r;
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    for (const char* absent : {"menu ", "controle "}) EXPECT_EQ(r.find(absent), std::string::npos) << r;
    // The code 48 reads 304 on input 0: the automatic calibration opens the window on that input.
    const std::vector<std::string> automatiques = LignesDebutant(r, "etalonnage auto ");
    ASSERT_FALSE(automatiques.empty()) << r;
    EXPECT_EQ(automatiques[0], "etalonnage auto TFicheEtalonnageKIVO3 | pH | entree 0") << r;
    EXPECT_NE(r.find("detection ligne 0 Capteur de pH et redox\n"), std::string::npos) << r;
    EXPECT_NE(r.find("etalonnage Capteur de pH et redox sur canal 0 | 0#{207ACC8E-0B8E-4702-9D97-75A27C47BB43}\n"),
              std::string::npos)
        << r;
    // Closed after the detection, then opened from "&Edition": pH, then redox on the pair's second input.
    // The value shown is left out: the card's input reads what it reads.
    std::vector<std::string> fenetres;
    for (const std::string& l : LignesDebutant(r, "etalonnage ")) {
        if (l == "etalonnage absent") fenetres.push_back(l);
        if (l.rfind("etalonnage T", 0) != 0) continue;
        const size_t valeur = l.rfind(" | ", l.rfind(" | entree") - 1);
        fenetres.push_back(l.substr(0, valeur) + l.substr(l.rfind(" | entree")));
    }
    ASSERT_EQ(fenetres.size(), 4u) << r;
    EXPECT_EQ(fenetres[0], "etalonnage absent");
    EXPECT_EQ(fenetres[1], "etalonnage TFicheEtalonnageKIVO3 | pH | pH | entree 0") << r;
    EXPECT_EQ(fenetres[2], "etalonnage TFicheEtalonnageKIVO3 | Potentiel en V | Potentiel en V | entree 4") << r;
    EXPECT_EQ(fenetres[3], "etalonnage absent");
    // An unknown kind is named in the report.
    EXPECT_NE(r.find("capteur 1 : genre inconnu KIVO-X\n"), std::string::npos) << r;
}

} // namespace
