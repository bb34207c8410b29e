// The real program under Xvfb, driven by its test script hook: after a recording, a double click on
// the curve in the curve list opens its properties window, where the curve is renamed; the new name is
// saved and shown again by the same window once the document is reopened. The options' "Gestion des
// unités" opens the units window with the maker's units.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

class ProprietesPirox : public TProgrammeScripte {};

TEST_F(ProprietesPirox, CourbeRenommeeDepuisLaListeEtRelue) {
    const std::string& nom = kCourbeEntree0;
    const std::string doc = tmp / "renomme.pirox";
    const std::string avant = Lance(
        "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
        "controle BoutonListeCourbes\n"
        "liste double-clic courbe " + nom + "\n"
        "valeur EditNomY\n"
        "controle EditNomY Tension\n"
        "controle BoutonOK\n"
        "rapport\n"
        "menu Outils|Options\n"
        "controle bsSkinListBoxCategorie 4\n"
        "clic BoutonUnites\n"
        "valeur ListBoxUnite\n"
        "controle bsSkinButtonAnnuler\n"
        "controle BoutonAnnuler\n"
        "enregistre " + doc + "\nquitte\n");
    ASSERT_NE(avant.find("courbe 0 200 " + nom + "\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("absent"), std::string::npos) << avant;
    EXPECT_NE(avant.find("valeur EditNomY " + nom + "\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 200 Tension\n"), std::string::npos) << avant;
    const std::string unites = DerniereLigne(avant, "valeur ListBoxUnite ");
    EXPECT_GT(std::atoi(unites.c_str() + 20), 20) << avant;

    const std::string apres = Lance(
        "ouvre " + doc + "\n"
        "controle BoutonListeCourbes\n"
        "liste double-clic courbe Tension\n"
        "valeur EditNomY\n"
        "controle BoutonAnnuler\n"
        "quitte\n");
    EXPECT_EQ(apres.find("absent"), std::string::npos) << apres;
    EXPECT_NE(apres.find("valeur EditNomY Tension\n"), std::string::npos) << apres;
}

} // namespace
