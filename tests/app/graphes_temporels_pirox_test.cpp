// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: the curves of
// a run always land on a time graph. With the only time graph (annotated with a tangent, an arrow and
// a comment) closed while a Fourier window and a 3-D window are open, the run makes a new time graph
// and leaves the other windows as they were; with two time graphs, one closed, the run's curves, kept
// or added, go to the one left.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

class GraphesTemporelsPirox : public TProgrammeScripte {};

// The abscissa's and the main ordinate's bounds of a "graphe n rapport" line.
std::pair<std::pair<double, double>, std::pair<double, double>> Plage(const std::string& ligne) {
    std::pair<double, double> x{NAN, NAN}, y{NAN, NAN};
    std::istringstream in(ligne);
    std::string mot;
    while (in >> mot) {
        if (mot == "x") in >> x.first >> x.second;
        if (mot == "y") in >> y.first >> y.second;
    }
    return {x, y};
}

// The report's part after the marker line, up to the next marker.
std::string Partie(const std::string& r, const std::string& repere) {
    const size_t d = r.find("repere " + repere + "\n");
    if (d == std::string::npos) return {};
    const size_t f = r.find("repere ", d + 1);
    return r.substr(d, f == std::string::npos ? std::string::npos : f - d);
}

TEST_F(GraphesTemporelsPirox, LesCourbesDUneAcquisitionVontSurUnGrapheTemporel) {
    const std::string r = LanceOpenGL(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\n"
        "graphe 1 menu T_Tangente\ngraphe 1 point deplace 500 EA1\nreponse oui\n"
        "graphe 1 point presse 500 EA1\ngraphe 1 point relache 500 EA1\ngraphe 1 menu T_Termine\n"
        "graphe 1 menu F_Fleche\ngraphe 1 presse 0.2 2\ngraphe 1 deplace 0.3 3\ngraphe 1 relache 0.4 4\n"
        "graphe 1 menu F_Terminer\n"
        "graphe 1 menu Cr_Commentaire\ncontrole Memo Pente\ncontrole BoutonOK\n"
        "menu Traitements|Calculs spécifiques|Analyse de Fourier\ndepose 32 EA1\ncalcul 32\n"
        "menu Traitements|Calculs spécifiques|FFT 3D\nspectro depose EA1\n"
        "repere avant\ngraphe 1 annotations\ngraphe 1 rapport\ngraphe 2\nfft\nspectro\n"
        "ferme Fenêtre n°1\nacquisition\n"
        "repere ferme\nrapport\ngraphe 1 rapport\ngraphe 1\ngraphe 2\ngraphe 3\nfft\nspectro\nplan\n"
        // A second time graph showing the curve too; the first one closed.
        "action NouvelleFenetre1\ncontrole BoutonListeCourbes\ngraphe 3 depose EA1\nferme Fenêtre n°1\n"
        "acquisition\nrepere gardee\ngraphe 1\ngraphe 2\ngraphe 3\nplan\n"
        "controle BoutonParametrageAcquisition\ncontrole CaseAjout 1\nacquisition\n"
        "repere ajoutee\ngraphe 1\ngraphe 2\ngraphe 3\nfft\nspectro\nplan\n"
        // Another input and timing, every time graph closed: the new graph's range is the run's.
        "controle CaseAjout 0\nferme Fenêtre n°3\nentrees 1\npoints 100\nte 2 ms\nacquisition\n"
        "repere autre\nrapport\ngraphe 1 rapport\ngraphe 1\ngraphe 1 abscisse\nquitte\n",
        300s);
    for (const char* refus : {"absent", ": caché", ": désactivé", "refusé", "pas de fenêtre"})
        EXPECT_EQ(r.find(refus), std::string::npos) << r;
    const std::string avant = Partie(r, "avant"), ferme = Partie(r, "ferme"), gardee = Partie(r, "gardee"),
                      ajoutee = Partie(r, "ajoutee");
    // Graph 1 annotated, graph 2 the spectrum: the 50 whole periods of the 1000 samples, up to twice
    // the line of 50 Hz (line 50 of 1000).
    ASSERT_NE(avant.find("graphe 1 commentaire Pente"), std::string::npos) << r;
    ASSERT_NE(avant.find("graphe 1 fleche "), std::string::npos) << r;
    ASSERT_NE(avant.find(" | Tangente de "), std::string::npos) << r;
    const std::string spectre = DerniereLigne(avant, "graphe 2 ");
    ASSERT_EQ(spectre, "graphe 2 | courbes S_Amplitude:102 | marqueurs") << r;
    const std::string fft = DerniereLigne(avant, "fft "), spectro = DerniereLigne(avant, "spectro ");
    ASSERT_EQ(fft.rfind("fft visible | source EA1 | resultat S_Amplitude", 0), 0u) << r;
    ASSERT_EQ(spectro.rfind("spectro visible", 0), 0u) << r;

    // Every time graph closed: the run's curve on a new time graph, the Fourier graph and window and
    // the 3-D window as they were.
    EXPECT_NE(ferme.find("courbe 0 1000 EA1\n"), std::string::npos) << ferme;
    EXPECT_EQ(DerniereLigne(ferme, "graphe 1 "), "graphe 1 | courbes EA1:1000 | marqueurs") << ferme;
    EXPECT_EQ(DerniereLigne(ferme, "graphe 2 "), spectre) << ferme;
    EXPECT_EQ(DerniereLigne(ferme, "graphe 3 "), "graphe 3 | courbes | marqueurs") << ferme;
    // Drawn on the run's time range and on its input's range, as graph 1 was before.
    EXPECT_EQ(Plage(DerniereLigne(ferme, "graphe 1 | x")), Plage(DerniereLigne(avant, "graphe 1 | x"))) << r;
    EXPECT_EQ(DerniereLigne(ferme, "fft "), fft) << ferme;
    EXPECT_EQ(DerniereLigne(ferme, "spectro "), spectro) << ferme;
    EXPECT_EQ(DerniereLigne(ferme, "plans "), "plans 2") << ferme;
    EXPECT_NE(DerniereLigne(ferme, "plan Fenêtre n°1 ").find("| visible 1 |"), std::string::npos) << ferme;

    // Two time graphs, the first closed: the kept curve, then the added one, on the one left.
    EXPECT_EQ(DerniereLigne(gardee, "graphe 3 "), "graphe 3 | courbes EA1:1000 | marqueurs") << gardee;
    EXPECT_EQ(DerniereLigne(gardee, "graphe 1 "), "graphe 1 | courbes | marqueurs") << gardee;
    EXPECT_EQ(DerniereLigne(gardee, "graphe 2 "), spectre) << gardee;
    EXPECT_EQ(DerniereLigne(ajoutee, "graphe 3 "), "graphe 3 | courbes EA1{1}:1000 EA1{2}:1000 | marqueurs") << ajoutee;
    EXPECT_EQ(DerniereLigne(ajoutee, "graphe 1 "), "graphe 1 | courbes | marqueurs") << ajoutee;
    EXPECT_EQ(DerniereLigne(ajoutee, "graphe 2 "), spectre) << ajoutee;
    EXPECT_EQ(DerniereLigne(ajoutee, "spectro "), spectro) << ajoutee;
    EXPECT_EQ(DerniereLigne(ajoutee, "plans "), "plans 2") << ajoutee;

    // EA2 at 2 ms on the new graph: the abscissa spans the run's 200 ms, the ordinate its values.
    const std::string autre = Partie(r, "autre");
    EXPECT_NE(autre.find("courbe 1 100 EA2\n"), std::string::npos) << autre;
    EXPECT_EQ(DerniereLigne(autre, "graphe 1 | courbes"), "graphe 1 | courbes EA2:100 | marqueurs") << autre;
    const auto [x, y] = Plage(DerniereLigne(autre, "graphe 1 | x"));
    EXPECT_LE(x.first, 0.0) << autre;
    EXPECT_NEAR(x.second, 0.2, 0.01) << autre;
    // The box's sine on EA2 reaches ±3 V.
    EXPECT_LE(y.first, -3.0) << autre;
    EXPECT_GE(y.second, 3.0) << autre;
    EXPECT_LE(y.second - y.first, 40.0) << autre;
}

} // namespace
