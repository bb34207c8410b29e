// The real program under Xvfb, driven by its test script hook: "Kalto-PCI" chosen on the options'
// "Acquisition" page loads the PCI card driver, whose simulated card stands in for the card; two
// inputs, 1000 points at 1 ms are recorded from the main window and follow the simulated signals (a
// 5 V sine on EA0, a 3 V square on EA1); saved, closed and started again with the PCI kind in its
// local configuration, the program gives back the same curves on the same card. The logic lines window,
// opened from "Exécuter", sets port B's two halves as outputs and writes their lines on the card.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class CartePCIPirox : public TProgrammeScripte {
protected:
    // min, max and points of "extremes n" in the report.
    static std::vector<double> Extremes(const std::string& rapport, int n) {
        std::istringstream in(DerniereLigne(rapport, "extremes " + std::to_string(n) + " "));
        std::string mot, idf;
        double mn = NAN, mx = NAN, dernier = NAN, points = NAN;
        in >> mot >> mot >> idf >> mn >> mx >> dernier >> points;
        return {mn, mx, points};
    }
};

TEST_F(CartePCIPirox, ChoisieDansLesOptionsEtEnregistree) {
    const std::string doc = tmp / "pci.pirox";
    const std::string avant = Lance("menu Outils|Options\n"
                                    "controle bsSkinListBoxCategorie 0\n"
                                    "controle bsSkinComboBoxInterface 0\n"
                                    "controle BoutonOK\n"
                                    "statut\n"
                                    "entrees 0 1\n"
                                    "points 1000\n"
                                    "te 1 ms\n"
                                    "acquisition\n"
                                    "rapport\n"
                                    "extremes 0\n"
                                    "extremes 1\n"
                                    "enregistre " +
                                    doc + "\nquitte\n");
    EXPECT_NE(avant.find("carte 1 pretee 0\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("statut Kalto-PCI - Tavomirel"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 1000 "), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 1 1000 "), std::string::npos) << avant;
    EXPECT_EQ(avant.find("message Impossible"), std::string::npos) << avant;
    const std::vector<double> sinus = Extremes(avant, 0), carre = Extremes(avant, 1);
    EXPECT_NEAR(sinus[0], -5, 0.1) << avant;
    EXPECT_NEAR(sinus[1], 5, 0.1) << avant;
    EXPECT_EQ(sinus[2], 1000) << avant;
    EXPECT_NEAR(carre[0], -3, 0.02) << avant;
    EXPECT_NEAR(carre[1], 3, 0.02) << avant;

    const std::string apres = Lance("ouvre " + doc + "\nrapport\nextremes 0\nextremes 1\nquitte\n");
    EXPECT_NE(apres.find("carte 1 pretee 0\n"), std::string::npos) << apres;
    for (const char* ligne : {"courbe 0 ", "courbe 1 ", "entrees ", "points ", "te "})
        EXPECT_EQ(DerniereLigne(apres, ligne), DerniereLigne(avant, ligne)) << ligne;
    EXPECT_EQ(DerniereLigne(apres, "extremes 0 "), DerniereLigne(avant, "extremes 0 "));
    EXPECT_EQ(DerniereLigne(apres, "extremes 1 "), DerniereLigne(avant, "extremes 1 "));
}

TEST_F(CartePCIPirox, LignesLogiquesEcritesSurLaCarte) {
    const std::string r = Lance("menu Outils|Options\n"
                                "controle bsSkinListBoxCategorie 0\n"
                                "controle bsSkinComboBoxInterface 0\n"
                                "controle BoutonOK\n"
                                "menu Exécuter|Logique\n"
                                "pause 300\n"
                                "controle CaseSensPortBBit03 1\n"
                                "controle CaseSensPortBBit47 1\n"
                                "controle CasePortBBit0 1\n"
                                "controle CasePortBBit2 1\n"
                                "controle CasePortBBit7 1\n"
                                "logique\n"
                                "controle CasePortBBit03Entree 1\n"
                                "logique\n"
                                "quitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": caché"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    EXPECT_NE(r.find("logique 4\n"), std::string::npos) << r;
    // Lines 0 and 2 of the low half, line 7 (bit 3 of the high half) set.
    const size_t avant = r.find("bloc 0 sens 1 valeur 5\nbloc 1 sens 1 valeur 8\n");
    EXPECT_NE(avant, std::string::npos) << r;
    // The low half back to input.
    EXPECT_NE(r.find("bloc 0 sens 0 ", avant + 1), std::string::npos) << r;
}

} // namespace
