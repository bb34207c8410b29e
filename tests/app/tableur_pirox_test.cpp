// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: one input
// recorded, the spreadsheet opened from the menu, a formula column typed on the recorded curve; the
// report lists the new column with its values, formula and digits, which come back after saving, closing
// and opening the document again.
#include "tests/app/programme_scripte.h"

#include <sstream>

namespace {

std::string Ligne(const std::string& rapport, const std::string& debut) {
    const size_t p = rapport.find(debut);
    if (p == std::string::npos) return {};
    return rapport.substr(p, rapport.find('\n', p) - p);
}

class TableurPirox : public TProgrammeScripte {};

TEST_F(TableurPirox, ColonneFormuleSaisieEnregistreeRelue) {
    const std::string doc = tmp / "tableur.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string avant =
        Lance("entrees 0\npoints 20\nte 1 ms\nacquisition\nrapport\nmenu Traitements|Tableur\ntableur 1 0 =" + nom +
              "*2+1\ntableur precision 1 3\ntableur rapport\nrapport\nenregistre " + doc + "\nquitte\n");
    ASSERT_NE(avant.find("courbe 0 20 " + nom + "\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("menu "), std::string::npos) << avant;
    EXPECT_EQ(avant.find("incorrecte"), std::string::npos) << avant;
    EXPECT_NE(avant.find("tableur | visible | colonnes 1"), std::string::npos) << avant;
    const std::string ligne = Ligne(avant, "tableur colonne 1 |");
    ASSERT_FALSE(ligne.empty()) << avant;
    EXPECT_NE(ligne.find("| Var"), std::string::npos) << ligne;
    EXPECT_NE(ligne.find("| formule " + nom + "*2+1 | precision 3"), std::string::npos) << ligne;
    // Ten values, each twice the input's plus one.
    std::istringstream valeurs(ligne.substr(ligne.find('|', ligne.find("| Var") + 2) + 1));
    int n = 0;
    std::string v;
    while (valeurs >> v && v != "|")
        ++n;
    EXPECT_EQ(n, 10) << ligne;
    // The new curve is in the document.
    EXPECT_NE(avant.find("courbes 2"), std::string::npos) << avant;

    // After the reopening, the calculator of the toolbar: 7 × 6 typed on its keys goes into the
    // current cell of a new column.
    const std::string apres = Lance("ouvre " + doc + "\ntableur rapport\ntableur 2 1 5\n"
                                    "clic BoutonCalculatrice\ncontrole Calculatrice7\ncontrole CalculatriceFois\n"
                                    "controle Calculatrice6\ncontrole BoutonOKCalculatrice\ntableur rapport\nquitte\n");
    EXPECT_EQ(Ligne(apres, "tableur colonne 1 |"), ligne) << apres;
    EXPECT_NE(Ligne(apres, "tableur colonne 2 |").find(" 42"), std::string::npos) << apres;
}

} // namespace
