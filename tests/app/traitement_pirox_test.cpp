// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: one input
// recorded, the derivative window opened, the curve dropped on it from the curve list through the
// real drop handler, "Calcul" pressed, the result shown on graph 1; after saving, closing and opening
// the document again the window comes back with its source and result. Every other processing
// window of the family is opened the same way.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

// The report line of a window: "traitement <title> | ...".
std::string Ligne(const std::string& rapport, const std::string& titre) {
    const size_t p = rapport.find("traitement " + titre + " |");
    if (p == std::string::npos) return {};
    return rapport.substr(p, rapport.find('\n', p) - p);
}

class TraitementPirox : public TProgrammeScripte {};

TEST_F(TraitementPirox, DeriveeCalculeeEnregistreeRelue) {
    const std::string doc = tmp / "derivee.pirox";
    // The recorded curve's name, from the report.
    const std::string mesure = Lance("entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\nquitte\n");
    const size_t c = mesure.find("courbe 0 200 ");
    ASSERT_NE(c, std::string::npos) << mesure;
    const std::string nom = mesure.substr(c + 13, mesure.find('\n', c) - c - 13);
    ASSERT_FALSE(nom.empty());

    const std::string avant = Lance("entrees 0\npoints 200\nte 1 ms\nacquisition\nfenetre 6\ndepose 6 " +
                                    nom + "\ncalcul 6\ntraitement 6\nenregistre " + doc + "\nquitte\n");
    const std::string ligne = Ligne(avant, "Calcul d'une dérivée");
    ASSERT_FALSE(ligne.empty()) << avant;
    EXPECT_NE(ligne.find("| visible |"), std::string::npos) << ligne;
    EXPECT_NE(ligne.find("| source " + nom + " |"), std::string::npos) << ligne;
    EXPECT_NE(ligne.find("| resultat Dérivée de " + nom), std::string::npos) << ligne;
    EXPECT_NE(ligne.find("| graphe 1"), std::string::npos) << ligne;
    EXPECT_EQ(avant.find("refusé"), std::string::npos) << avant;

    const std::string apres = Lance("ouvre " + doc + "\ntraitement 6\nquitte\n");
    EXPECT_EQ(Ligne(apres, "Calcul d'une dérivée"), ligne) << apres;
}

TEST_F(TraitementPirox, ChaqueFenetreSOuvre) {
    const std::pair<int, const char*> fenetres[] = {{30, "Calcul d'une dérivée seconde"},
                                                    {8, "Calcul d'une intégrale"},
                                                    {16, "Lissage d'une courbe"},
                                                    {40, "Interpolation d'une courbe"},
                                                    {7, "Calcul d'une droite"},
                                                    {10, "Statistique"},
                                                    {11, "Calcul de la fréquence cardiaque"},
                                                    {13, "Calcul de la fréquence respiratoire"},
                                                    {12, "Calcul du volume"},
                                                    {17, "Calcul du volume d'air cumulé"},
                                                    {18, "Calcul du cumul d'O2"},
                                                    {19, "Calcul du VO2 cumulé"},
                                                    {25, "Calcul de la consommation moyenne d'O2 "},
                                                    {20, "Calcul du VO2Max"},
                                                    {27, "Calcul de l'Intensité respiratoire"},
                                                    {26, "Filtrage d'une courbe"},
                                                    {21, "Detecteur de crête"}};
    std::string script;
    for (const auto& [n, titre] : fenetres)
        script += "fenetre " + std::to_string(n) + "\ntraitement " + std::to_string(n) + "\n";
    const std::string r = Lance(script + "quitte\n");
    for (const auto& [n, titre] : fenetres) {
        const std::string ligne = Ligne(r, titre);
        EXPECT_NE(ligne.find("| visible |"), std::string::npos) << n << " " << titre << "\n" << r;
    }
}

} // namespace
