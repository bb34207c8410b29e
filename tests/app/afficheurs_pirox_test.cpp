// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: the displays
// window and one automatic-measurement window opened from the menus and linked to input 0's curve by
// drops from the curve list, 1000 points recorded, the display's last value and the measured minimum
// and maximum compared with the recorded curve; after saving, closing and opening the document both
// windows come back linked to that curve. The dashboard opened from its menu reports its inputs.
#include "tests/app/programme_scripte.h"

#include <sstream>
#include <vector>

namespace {

// The words of the first report line that starts with this prefix.
std::vector<std::string> Mots(const std::string& rapport, const std::string& debut) {
    const size_t p = rapport.find(debut);
    std::vector<std::string> mots;
    if (p == std::string::npos) return mots;
    std::istringstream in(rapport.substr(p, rapport.find('\n', p) - p));
    for (std::string m; in >> m;)
        mots.push_back(m);
    return mots;
}

class AfficheursPirox : public TProgrammeScripte {};

TEST_F(AfficheursPirox, LinkedToInputZeroSavedAndReadBack) {
    const std::string doc = tmp / "afficheurs.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string avant = Lance("entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
                                    "menu Fenêtres|Afficheurs\nmenu Outils|Mesures Automatiques\n"
                                    "afficheur 1 " +
                                    nom + "\nmesure 1 " + nom +
                                    "\npoints 1000\nacquisition\nafficheurs\nmesures\nextremes 0\n"
                                    "enregistre " +
                                    doc + "\nquitte\n");
    ASSERT_NE(avant.find("courbe 0 200 " + nom + "\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("refusé"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": désactivé"), std::string::npos) << avant;
    const std::vector<std::string> extremes = Mots(avant, "extremes 0 ");
    ASSERT_EQ(extremes.size(), 7u) << avant;
    EXPECT_EQ(extremes[6], "1000") << avant;
    const std::string idf = extremes[2];
    const std::vector<std::string> afficheur = Mots(avant, "afficheur 1 ");
    ASSERT_EQ(afficheur.size(), 4u) << avant;
    EXPECT_EQ(afficheur[2], idf);
    EXPECT_DOUBLE_EQ(std::stod(afficheur[3]), std::stod(extremes[5])) << avant;
    const std::vector<std::string> mesureAuto = Mots(avant, "mesure 1 ");
    ASSERT_GE(mesureAuto.size(), 5u) << avant;
    EXPECT_EQ(mesureAuto[2], idf);
    EXPECT_DOUBLE_EQ(std::stod(mesureAuto[3]), std::stod(extremes[3])) << avant;
    EXPECT_DOUBLE_EQ(std::stod(mesureAuto[4]), std::stod(extremes[4])) << avant;
    const std::string apres = Lance("ouvre " + doc + "\nafficheurs\nmesures\nquitte\n");
    const std::vector<std::string> afficheurRelu = Mots(apres, "afficheur 1 ");
    ASSERT_EQ(afficheurRelu.size(), 4u) << apres;
    EXPECT_EQ(afficheurRelu[2], idf);
    EXPECT_DOUBLE_EQ(std::stod(afficheurRelu[3]), std::stod(extremes[5])) << apres;
    const std::vector<std::string> mesureRelue = Mots(apres, "mesure 1 ");
    ASSERT_GE(mesureRelue.size(), 5u) << apres;
    EXPECT_EQ(mesureRelue[2], idf);
    EXPECT_DOUBLE_EQ(std::stod(mesureRelue[3]), std::stod(extremes[3])) << apres;
    EXPECT_DOUBLE_EQ(std::stod(mesureRelue[4]), std::stod(extremes[4])) << apres;
}

TEST_F(AfficheursPirox, DashboardShowsTheActiveInputs) {
    const std::string r =
        Lance("entrees 0 2\nmenu Outils|Tableau de bord\ntableau attends 1 60\ntableau\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    for (const char* entree : {"tableau 0 | ", "tableau 2 | "}) {
        const std::vector<std::string> mots = Mots(r, entree);
        ASSERT_GE(mots.size(), 8u) << r;
        // "tableau i | <name> [en <unit>] | <value> | lectures k" with at least one reading.
        EXPECT_NE(mots[3], "|") << r;
        EXPECT_GE(std::stoi(mots.back()), 1) << r;
    }
    EXPECT_EQ(r.find("tableau 1 |"), std::string::npos) << r;
}

} // namespace
