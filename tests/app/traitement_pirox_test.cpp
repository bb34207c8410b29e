// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: one input
// recorded, the derivative window opened from the menu, the curve dropped on it from the curve list
// through the real drop handler, "Calcul" pressed, the result shown on graph 1; after saving, closing
// and opening the document again the window comes back with its source and result. Every other
// processing window of the family is opened from its menu item.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

namespace {
using namespace std::chrono_literals;

// The report line of a window: "traitement <title> | ...".
std::string Ligne(const std::string& rapport, const std::string& titre) {
    const size_t p = rapport.find("traitement " + titre + " |");
    if (p == std::string::npos) return {};
    return rapport.substr(p, rapport.find('\n', p) - p);
}

class TraitementPirox : public TProgrammeScripte {
protected:
    // A run with command-line arguments (the edition's name, the debug mode).
    std::string LanceAvec(const std::string& script, const std::vector<std::string>& arguments) {
        return Lance(script, 120s, {}, "1280x1024x24", arguments);
    }
};

TEST_F(TraitementPirox, DeriveeCalculeeEnregistreeRelue) {
    const std::string doc = tmp / "derivee.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string avant = Lance("entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
                                    "menu Traitements|Calculs spécifiques|Dérivée\ndepose 6 " +
                                    nom + "\ncalcul 6\ntraitement 6\nenregistre " + doc + "\nquitte\n");
    ASSERT_NE(avant.find("courbe 0 200 " + nom + "\n"), std::string::npos) << avant;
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

TEST_F(TraitementPirox, ChaqueFenetreSOuvreDepuisLeMenu) {
    const std::tuple<int, const char*, const char*> fenetres[] = {
        {30, "Calculs spécifiques|Dérivée seconde", "Calcul d'une dérivée seconde"},
        {8, "Calculs spécifiques|Intégrale", "Calcul d'une intégrale"},
        {16, "Calculs spécifiques|Lissage", "Lissage d'une courbe"},
        {7, "Calcul d'une Droite", "Calcul d'une droite"},
        {10, "Calculs spécifiques|Statistiques", "Statistique"},
        {11, "Calculs spécifiques|Fréquence cardiaque", "Calcul de la fréquence cardiaque"},
        {13, "Calculs spécifiques|Fréquence respiratoire", "Calcul de la fréquence respiratoire"},
        {12, "Calculs spécifiques|Débit -> Volume", "Calcul du volume"},
        {17, "Calculs spécifiques|Volume d'air cumulé", "Calcul du volume d'air cumulé"},
        {18, "Calculs spécifiques|O2 cumulé", "Calcul du cumul d'O2"},
        {19, "Calculs spécifiques|VO2 cumulé", "Calcul du VO2 cumulé"},
        {25, "Calculs spécifiques|Consommation moyenne d'O2", "Calcul de la consommation moyenne d'O2 "},
        {20, "Calculs spécifiques|VO2 Max", "Calcul du VO2Max"},
        {27, "Calculs spécifiques|Intensité respiratoire", "Calcul de l'Intensité respiratoire"},
        {26, "Filtrage", "Filtrage d'une courbe"},
        {21, "Détecteur de crête", "Detecteur de crête"}};
    std::string script;
    for (const auto& [n, chemin, titre] : fenetres)
        script += std::string("menu Traitements|") + chemin + "\ntraitement " + std::to_string(n) + "\n";
    // The physiology items are the biology edition's; "Filtrage" is shown in the debug mode only.
    // "Interpolation" waits for its option, off in every edition: hidden, its window opened directly.
    const std::string r = LanceAvec(script + "menu Traitements|Calculs spécifiques|Interpolation\nfenetre 40\n"
                                             "traitement 40\nquitte\n",
                                    {"/FNL:PiroxBio", "_DEBUG_"});
    EXPECT_EQ(r.find("menu Traitements|Calculs spécifiques|Interpolation : caché"), r.find("menu ")) << r;
    EXPECT_NE(Ligne(r, "Interpolation d'une courbe").find("| visible |"), std::string::npos) << r;
    for (const auto& [n, chemin, titre] : fenetres) {
        const std::string ligne = Ligne(r, titre);
        EXPECT_NE(ligne.find("| visible |"), std::string::npos) << n << " " << titre << "\n" << r;
    }
    // Without the debug mode "Filtrage" is hidden.
    const std::string sansDebug = Lance("menu Traitements|Filtrage\nquitte\n");
    EXPECT_NE(sansDebug.find("menu Traitements|Filtrage : caché"), std::string::npos) << sansDebug;
}

} // namespace
