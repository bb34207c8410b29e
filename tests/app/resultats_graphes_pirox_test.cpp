// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0
// recorded on the time graph, then the Fourier analysis, the differential equations and the
// synthesis from a curve put their spectra, solutions and amplitudes on graphs of their own, and the
// time graph keeps its axes; with the time graph alone, and after "Statistiques" with a second graph
// open.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only there to catch a hang: a run on a busy machine takes well over a minute.
constexpr std::chrono::seconds kDelai(400);

class ResultatsGraphesPirox : public TProgrammeScripte {
protected:
    // The abscissa and main ordinate ranges of a "graphe n rapport" line.
    static std::string Axes(const std::string& ligne) {
        const size_t x = ligne.find("| x ");
        const size_t y2 = ligne.find("| y2 ");
        if (x == std::string::npos || y2 == std::string::npos) return "absent: " + ligne;
        return ligne.substr(x, y2 - x);
    }
    // The number k of "<marker>... graphe k" in a line.
    static int Graphe(const std::string& ligne, const std::string& repere) {
        const size_t p = ligne.find(repere);
        if (p == std::string::npos) return -1;
        const size_t g = ligne.find("graphe ", p);
        return g == std::string::npos ? -1 : std::atoi(ligne.c_str() + g + 7);
    }
    // The script's common part: the three windows on EA1, each followed by the time graph's report.
    static std::string Fenetres() {
        const std::string& nom = kCourbeEntree0;
        return "menu Traitements|Calculs spécifiques|Analyse de Fourier\ndepose 32 " + nom +
               "\ncalcul 32\nfft\ngraphe 1 rapport\n"
               "menu Traitements|Calculs spécifiques|Equations différentielles\n"
               "controle NumericEdita 1\ncontrole NumericEditb 1\ncontrole NumericEditYInitial 1\n"
               "controle NumericEditBorneMax 5\ncontrole CheckBoxDerivee 1\nequadiff calcul\nequadiff\n"
               "graphe 1 rapport\n"
               "menu Traitements|Calculs spécifiques|Synthèse harmonique\ncontrole BoutonDepuisCourbe\n"
               "depose 37 " + nom + "\ncalcul 37\nsynthese\ngraphe 1 rapport\nquitte\n";
    }
    void Verifie(const std::string& rapport, size_t avant) {
        ASSERT_NE(rapport.find("courbe 0 1000 " + kCourbeEntree0 + "\n"), std::string::npos) << rapport;
        EXPECT_EQ(rapport.find("menu "), std::string::npos) << rapport;
        EXPECT_EQ(rapport.find("refusé"), std::string::npos) << rapport;
        EXPECT_EQ(rapport.find("absent"), std::string::npos) << rapport;
        EXPECT_EQ(rapport.find("message "), std::string::npos) << rapport;
        const std::vector<std::string> graphes = LignesDebutant(rapport, "graphe 1 |");
        ASSERT_EQ(graphes.size(), avant + 3) << rapport;
        // The time graph's axes as they were before the three windows.
        const std::string reference = Axes(graphes[avant - 1]);
        for (size_t i = avant; i < graphes.size(); ++i) EXPECT_EQ(Axes(graphes[i]), reference) << rapport;
        const int fft = Graphe(DerniereLigne(rapport, "fft "), "| resultat ");
        EXPECT_GT(fft, 1) << rapport;
        const std::string equadiff = DerniereLigne(rapport, "equadiff ");
        const int solution = Graphe(equadiff, "| Solution 1000");
        EXPECT_GT(solution, 1) << equadiff;
        EXPECT_NE(solution, fft) << rapport;
        EXPECT_EQ(Graphe(equadiff, "| Solution Dérivée 1000"), solution) << equadiff;
        // The synthesized signal is a time curve, beside its source.
        const std::string synthese = DerniereLigne(rapport, "synthese 37 ");
        EXPECT_EQ(Graphe(synthese, "| resultat "), 1) << synthese;
    }
};

TEST_F(ResultatsGraphesPirox, GrapheDuTempsSeul) {
    const std::string r = Lance("entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\ngraphe 1 rapport\n" +
                                    Fenetres(),
                                kDelai);
    Verifie(r, 1);
}

TEST_F(ResultatsGraphesPirox, ApresStatistiquesAvecUnDeuxiemeGraphe) {
    const std::string r = Lance("entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "menu Traitements|Calculs spécifiques|Statistiques\ndepose 10 " +
                                    kCourbeEntree0 + "\ncalcul 10\ntraitement 10\ngraphe 1 rapport\n" + Fenetres(),
                                kDelai);
    EXPECT_EQ(Graphe(DerniereLigne(r, "traitement "), "| resultat "), 1) << r;
    Verifie(r, 1);
}

} // namespace
