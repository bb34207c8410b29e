// The real program under Xvfb on the simulated Q7 box, driven by its test script hook, in one run:
// input 0 (the box's 5 V, 50 Hz sine) recorded over 1000 and 980 points of 1 ms, its spectrum in
// "Analyse de Fourier" (on its whole periods, then on all its points) reading 5 V on the 50 Hz line;
// then y' = -y solved in "Equations
// différentielles", its solution placed on a new graph whose ordinate axis fits it.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Only there to catch a hang: a run on a busy machine takes well over a minute.
constexpr std::chrono::seconds kDelai(300);

class AnalysesPirox : public TProgrammeScripte {};

TEST_F(AnalysesPirox, SpectreSurSesEchantillonsEtSolutionAEchelle) {
    const std::string& nom = kCourbeEntree0;
    const std::string r = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
        "menu Traitements|Calculs spécifiques|Analyse de Fourier\ndepose 32 " + nom +
        "\ncalcul 32\nfft\nfft hauteur\n"
        "controle bsSkinGroupBoxAvance 1\ncontrole CBoxSelection 0\ncontrole bsSkinComboBoxTailleCalibrage 0\n"
        "points 980\nacquisition\nrapport\ncalcul 32\nfft\nfft hauteur\n"
        "menu Traitements|Calculs spécifiques|Equations différentielles\n"
        "controle NumericEdita 1\ncontrole NumericEditb 1\ncontrole NumericEditCoefExcitation1 0\n"
        "controle NumericEditYInitial 1\ncontrole NumericEditBorneMax 5\nequadiff calcul\nequadiff\n"
        "graphe 1 rapport\ngraphe 2 rapport\ngraphe 3 rapport\ngraphe 4 rapport\nquitte\n",
        kDelai);
    ASSERT_NE(r.find("courbe 0 1000 " + nom + "\n"), std::string::npos) << r;
    ASSERT_NE(r.find("courbe 0 980 " + nom + "\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("menu "), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("pas de fenêtre"), std::string::npos) << r;

    // The whole periods of the 1000 points (by default), then the whole 980 points with all their
    // lines: the 50 Hz line on a line of the record, its height the sine's.
    const std::vector<std::string> spectres = LignesDebutant(r, "fft visible "),
                                   hauteurs = LignesDebutant(r, "fft hauteur ");
    ASSERT_EQ(spectres.size(), 2u) << r;
    ASSERT_EQ(hauteurs.size(), 2u) << r;
    for (size_t k = 0; k < 2; ++k) {
        const std::string& l = spectres[k];
        EXPECT_NE(l.find("| resultat S_Amplitude"), std::string::npos) << l;
        EXPECT_NEAR(ValeurDeLigne(l, "pic"), 50, 1e-9) << l;
        EXPECT_NEAR(std::strtod(hauteurs[k].c_str() + 12, nullptr), 5, 5e-3) << hauteurs[k];
    }
    EXPECT_NE(spectres[0].find("| selection 1 |"), std::string::npos) << spectres[0];
    EXPECT_NE(spectres[1].find(" 980 | graphe "), std::string::npos) << spectres[1];
    EXPECT_NE(spectres[1].find("| selection 0 | plage 0 |"), std::string::npos) << spectres[1];

    // y' = -y from y(0) = 1 over 0 … 5 s: e^-t, from 1 down to e^-5.
    const std::string equation = DerniereLigne(r, "equadiff ");
    const size_t p = equation.find("| Solution 1000 graphe ");
    ASSERT_NE(p, std::string::npos) << equation;
    const int graphe = std::atoi(equation.c_str() + p + 23);
    ASSERT_GT(graphe, 1) << equation;
    const std::string axes = DerniereLigne(r, "graphe " + std::to_string(graphe) + " |");
    ASSERT_FALSE(axes.empty()) << r;
    const size_t y = axes.find("| y ");
    ASSERT_NE(y, std::string::npos) << axes;
    char* fin = nullptr;
    const double bas = std::strtod(axes.c_str() + y + 4, &fin);
    const double haut = std::strtod(fin, nullptr);
    const double mini = std::exp(-5.0), maxi = 1, etendue = maxi - mini;
    EXPECT_LE(bas, mini + 1e-9) << axes;
    EXPECT_GE(haut, maxi - 1e-9) << axes;
    EXPECT_LE(haut - bas, 1.1 * etendue) << axes;
}

} // namespace
