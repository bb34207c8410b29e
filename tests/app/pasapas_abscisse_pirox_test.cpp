// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: after a timed
// run on graph 1 (0 to 10 ms), a step-by-step run with a typed abscissa ("Volume", in litres typed by
// symbol or name) records three points typed 0, 2 and 4 mL (the step window's default prefix); they
// are drawn at those abscissae, the graph's abscissa titled with the typed name and unit.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class PasAPasAbscissePirox : public TProgrammeScripte {};

TEST_F(PasAPasAbscissePirox, PointsSurLAbscisseSaisie) {
    std::string script = "attends carte 60\nentrees 0\npoints 10\nte 1 ms\nacquisition\ngraphe 1 rapport\n"
                         "controle BoutonParametrageAcquisition\ncontrole PageControl_Cadencement 1\n"
                         "controle EditNomAbscisse Volume\n"
                         // The unit typed by its symbol, then by its name (not the litre per minute).
                         "controle EditUniteAbscisse L\nvaleur EditUniteAbscisse\n"
                         "controle EditUniteAbscisse litre\nvaleur EditUniteAbscisse\n"
                         "action AcquisitionEntre1\nattends fenetre FicheAcquisitionPasAPas 60\n";
    // The last row is the typed abscissa's (after the input's).
    for (int k = 0; k < 3; ++k)
        script += "controle EditFrame1 " + std::to_string(2 * k) +
                  "\nclic bsSkinButtonAcquerir\nattends pasapas " + std::to_string(k + 1) + " 60\n";
    script += "fermefenetres\nrapport\ngraphe 1\ngraphe 1 rapport\ngraphe 1 abscisse\ngraphe 1 menu P_Pointeur\n";
    for (int k = 0; k < 3; ++k) script += "graphe 1 point deplace " + std::to_string(k) + " EA1\ngraphe 1 pointeur\n";
    script += "graphe 1 menu P_Termine\nquitte\n";
    const std::string r = Lance(script, 120s);
    for (const char* refus : {"absent", "délai dépassé", ": caché", ": désactivé"})
        EXPECT_EQ(r.find(refus), std::string::npos) << r;
    ASSERT_NE(r.find("courbe 0 3 EA1\n"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "graphe 1 | courbes"), "graphe 1 | courbes EA1:3 | marqueurs") << r;
    EXPECT_EQ(LignesDebutant(r, "valeur EditUniteAbscisse"),
              (std::vector<std::string>{"valeur EditUniteAbscisse Litre", "valeur EditUniteAbscisse Litre"}))
        << r;
    const std::vector<std::string> titres = LignesDebutant(r, "graphe 1 abscisse ");
    ASSERT_EQ(titres.size(), 1u) << r;
    EXPECT_EQ(titres[0], "graphe 1 abscisse Volume en mL") << r;
    const std::vector<std::string> plages = LignesDebutant(r, "graphe 1 | x ");
    ASSERT_EQ(plages.size(), 2u) << r;
    double xmin = NAN, xmax = NAN;
    // The timed run's axis, then the step-by-step one.
    ASSERT_EQ(std::sscanf(plages[0].c_str(), "graphe 1 | x %lf %lf", &xmin, &xmax), 2) << plages[0];
    EXPECT_NEAR(xmax, 0.01, 1e-9) << plages[0];
    ASSERT_EQ(std::sscanf(plages[1].c_str(), "graphe 1 | x %lf %lf", &xmin, &xmax), 2) << plages[1];
    EXPECT_LE(xmin, 0) << plages[1];
    // In litres.
    EXPECT_GE(xmax, 0.004) << plages[1];
    EXPECT_LE(xmax, 0.01) << plages[1];
    const std::vector<std::string> points = LignesDebutant(r, "pointeur EA1 ");
    ASSERT_EQ(points.size(), 3u) << r;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(points[static_cast<size_t>(k)].find("| point " + std::to_string(k) + " |"), std::string::npos)
            << points[static_cast<size_t>(k)];
        // Zero is shown without a prefix.
        const std::string x = k == 0 ? "0 L" : std::to_string(2 * k) + " mL";
        EXPECT_NE(points[static_cast<size_t>(k)].find("EA1 | " + x + " | "), std::string::npos)
            << points[static_cast<size_t>(k)];
        EXPECT_NEAR(ValeurDeLigne(points[static_cast<size_t>(k)], "x"), 0.002 * k, 1e-12)
            << points[static_cast<size_t>(k)];
    }
}

} // namespace
