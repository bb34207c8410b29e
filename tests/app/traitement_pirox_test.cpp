// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: one input
// recorded, the derivative window opened, the curve dropped on it from the curve list through the
// real drop handler, "Calcul" pressed, the result shown on graph 1; after saving, closing and opening
// the document again the window comes back with its source and result. Every other processing
// window of the family is opened the same way.
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

const std::string kPirox = std::string(PIROX_BUILD_DIR) + "/bin/pirox";

std::string Lit(const std::string& chemin) {
    std::ifstream f(chemin);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The report line of a window: "traitement <title> | ...".
std::string Ligne(const std::string& rapport, const std::string& titre) {
    const size_t p = rapport.find("traitement " + titre + " |");
    if (p == std::string::npos) return {};
    return rapport.substr(p, rapport.find('\n', p) - p);
}

class TraitementPirox : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run absent";
        ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
        ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    }
    std::string Lance(const std::string& script) {
        std::ofstream(tmp / "script.txt") << script;
        std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", tmp / "run"},
                                               {"XDG_CONFIG_HOME", tmp / "config"},
                                               {"XDG_DATA_HOME", tmp / "data"},
                                               {"HOME", tmp.Chemin()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"PIROX_SCRIPT_PANNEAU", tmp / "script.txt"},
                                               {"PIROX_SCRIPT_RAPPORT", tmp / "rapport.txt"}};
        TProcessusTest p("/usr/bin/xvfb-run", {"-a", kPirox}, env, tmp.Chemin());
        const int code = p.Attend(120s);
        EXPECT_EQ(code, 0) << p.Sortie();
        return Lit(tmp / "rapport.txt");
    }
    TDossierTemporaire tmp;
};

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
