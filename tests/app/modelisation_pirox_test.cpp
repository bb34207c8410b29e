// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0 (the
// 50 Hz sine of the default simulated profile) recorded, "Modélisation" opened from the menu, the
// curve dropped on it from the curve list, a sine fitted; after saving, closing and opening the
// document the window, its model curve and the standard deviation and correlation it showed are back. The same run opens "Equations différentielles"
// from the menu and solves an equation, and runs a two-line calculation sheet from the menus.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
using namespace std::chrono_literals;

class ModelisationPirox : public TProgrammeScripte {};

TEST_F(ModelisationPirox, SinusAjusteEquationResolueRelus) {
    const std::string doc = tmp / "modele.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string avant = Lance(
        "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
        "menu Traitements|Modélisation\ndepose 22 " + nom + "\nmodele 12\ncalcul 22\nmodelisation\n"
        "menu Traitements|Calculs spécifiques|Equations différentielles\n"
        "controle NumericEdita 1\ncontrole NumericEditb 1\ncontrole NumericEditCoefExcitation1 2\n"
        "controle NumericEditBorneMax 5\ncontrole CheckBoxDerivee 1\nequadiff calcul\nequadiff\n"
        "enregistre " + doc +
        "\nmenu Traitements|Feuille de Calculs\nfeuille ligne k = 3\nfeuille ligne m = k*k+1\nfeuille calcul\n"
        "controle BoutonListeFonctions\nvaleur ListBoxFonction\ncontrole BoutonAide\n"
        "quitte\n");
    ASSERT_NE(avant.find("courbe 0 200 " + nom + "\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("refusé"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("pas de fenêtre"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("menu "), std::string::npos) << avant;
    const std::string ligne = DerniereLigne(avant, "modelisation ");
    ASSERT_FALSE(ligne.empty()) << avant;
    EXPECT_NE(ligne.find("modelisation visible | modele Sinus | source " + nom + " | resultat Modèle de " + nom),
              std::string::npos)
        << ligne;
    EXPECT_NE(ligne.find("| graphe 1"), std::string::npos) << ligne;
    EXPECT_NEAR(ValeurDeLigne(ligne, "F", '='), 50, 0.5) << ligne;

    const std::string equation = DerniereLigne(avant, "equadiff ");
    EXPECT_NE(equation.find("equadiff visible | Equation Différentielle : a.y' + b.y = K | Solution 1000 graphe "),
              std::string::npos)
        << equation;
    EXPECT_NE(equation.find("| Solution Dérivée 1000 graphe "), std::string::npos) << avant;

    EXPECT_EQ(DerniereLigne(avant, "feuille "), "feuille visible | k = 3 => k = 3 | m = k*k+1 => m = 10") << avant;
    // The sheet's function list, read from the shipped file, and its help page, shipped.
    EXPECT_EQ(DerniereLigne(avant, "valeur ListBoxFonction"), "valeur ListBoxFonction 2 //") << avant;
    EXPECT_NE(DerniereLigne(avant, "page d'aide ").find("/Aide pirox_FRA/2792.html"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("est introuvable"), std::string::npos) << avant;

    // The standard deviation and correlation shown after the fit.
    ASSERT_NE(ligne.find("| affiche "), std::string::npos) << ligne;
    const std::string affiche = ligne.substr(ligne.find("| affiche "));
    const std::string nulle = "Coefficient de Corrélation = 0";
    EXPECT_NE(affiche.compare(affiche.size() - std::min(affiche.size(), nulle.size()), nulle.size(), nulle), 0)
        << ligne;

    const std::string apres = Lance("ouvre " + doc + "\nmodelisation\nequadiff\nquitte\n");
    const std::string relue = DerniereLigne(apres, "modelisation ");
    EXPECT_EQ(relue.substr(0, relue.find("| ecart")), ligne.substr(0, ligne.find("| ecart"))) << apres;
    // Read back: the same figures shown, recomputed without a new fit.
    ASSERT_NE(relue.find("| affiche "), std::string::npos) << apres;
    EXPECT_EQ(relue.substr(relue.find("| affiche ")), affiche) << apres;
    EXPECT_NEAR(ValeurDeLigne(relue, "ecart"), ValeurDeLigne(ligne, "ecart"), 1e-9 * ValeurDeLigne(ligne, "ecart"))
        << apres;
    EXPECT_NEAR(ValeurDeLigne(relue, "correlation"), ValeurDeLigne(ligne, "correlation"), 1e-9) << apres;
    EXPECT_NE(DerniereLigne(apres, "equadiff ").find("| Solution 1000 graphe "), std::string::npos) << apres;
}

} // namespace
