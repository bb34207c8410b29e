// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0 (its curve "EA1", the
// 5 V, 50 Hz sine of the default simulated profile) recorded over one second, then on graph 1 a zoom
// into the middle third and back, a point read with the pointer and a measure with the cross-hair
// linked to the recorded curve.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

class OutilsGraphePirox : public TProgrammeScripte {};

struct TPlages {
    double x0, x1, y0, y1;
};

// The ranges of a "graphe n rapport" line.
TPlages Plages(const std::string& ligne) {
    TPlages p{NAN, NAN, NAN, NAN};
    std::istringstream in(ligne.substr(ligne.find("| x ") + 4));
    in >> p.x0 >> p.x1;
    in.clear();
    std::istringstream iy(ligne.substr(ligne.find("| y ") + 4));
    iy >> p.y0 >> p.y1;
    return p;
}

TEST_F(OutilsGraphePirox, LoupePointeurEtReticuleSurUneMesure) {
    const std::string r = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\ngraphe 1 rapport\n"
        // Zoom dragged from the bottom right to the top left of the middle third, then undone.
        "graphe 1 menu L_Loupe\n"
        "graphe 1 presse 0.6666667 -4\ngraphe 1 deplace 0.5 0\ngraphe 1 deplace 0.3333333 4\n"
        "graphe 1 relache 0.3333333 4\ngraphe 1 rapport\n"
        "graphe 1 menu L_LoupeMoins2\ngraphe 1 rapport\ngraphe 1 menu L_Termine\n"
        // The pointer over the crest at 0.505 s.
        "graphe 1 menu P_Pointeur\ngraphe 1 deplace 0.505 0\ngraphe 1 pointeur\ngraphe 1 rapport\n"
        "graphe 1 menu P_Termine\n"
        // The cross-hair linked to the curve, its measure of both values.
        "graphe 1 menu R_Reticule\ngraphe 1 lie EA1\ngraphe 1 deplace 0.505 0\ngraphe 1 reticule\n"
        "graphe 1 menu R_MesureXY\ngraphe 1 rapport\n"
        "constante MesureX1\nconstante MesureY1\nquitte\n");
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    for (const char* refus : {": caché", ": désactivé", ": inconnu"}) EXPECT_EQ(r.find(refus), std::string::npos) << r;
    ASSERT_NE(r.find("courbe 0 1000 "), std::string::npos) << r;
    const std::vector<std::string> graphes = LignesDebutant(r, "graphe 1 |");
    ASSERT_EQ(graphes.size(), 5u) << r;

    // The zoom: the middle third within a pixel, the ordinates between -4 and 4; "Annuler dernière
    // loupe" brings the first ranges back; the tools each report themselves as the only active one.
    const TPlages debut = Plages(graphes[0]), loupe = Plages(graphes[1]), retour = Plages(graphes[2]);
    const double pixel = (debut.x1 - debut.x0) / 500;
    EXPECT_NEAR(loupe.x0, 1.0 / 3, pixel) << graphes[1];
    EXPECT_NEAR(loupe.x1, 2.0 / 3, pixel) << graphes[1];
    EXPECT_NEAR(loupe.y0, -4, (debut.y1 - debut.y0) / 300) << graphes[1];
    EXPECT_NEAR(loupe.y1, 4, (debut.y1 - debut.y0) / 300) << graphes[1];
    EXPECT_NE(graphes[1].find("| outils loupe"), std::string::npos) << graphes[1];
    EXPECT_DOUBLE_EQ(retour.x0, debut.x0);
    EXPECT_DOUBLE_EQ(retour.x1, debut.x1);
    EXPECT_DOUBLE_EQ(retour.y0, debut.y0);
    EXPECT_DOUBLE_EQ(retour.y1, debut.y1);
    EXPECT_NE(graphes[3].find("| outils pointeur"), std::string::npos) << graphes[3];
    EXPECT_NE(graphes[4].find("| outils reticule"), std::string::npos) << graphes[4];

    // The pointer: the recorded sample nearest to 0.505 s, within the sine's amplitude.
    const std::string pointeur = DerniereLigne(r, "pointeur ");
    ASSERT_EQ(pointeur.rfind("pointeur EA1 | ", 0), 0u) << r;
    const double xp = ValeurDeLigne(pointeur, "x"), yp = ValeurDeLigne(pointeur, "y");
    EXPECT_NEAR(xp, 0.505, 2 * pixel) << pointeur;
    EXPECT_NEAR(ValeurDeLigne(pointeur, "point"), std::round(xp * 1000), 0.5) << pointeur;
    EXPECT_LE(std::abs(yp), 5.05) << pointeur;

    // The cross-hair's measure: the constants hold its true values, with the curve's units.
    const std::string reticule = DerniereLigne(r, "reticule ");
    ASSERT_EQ(reticule.rfind("reticule EA1 | ", 0), 0u) << r;
    const std::string mx = DerniereLigne(r, "constante MesureX1 "), my = DerniereLigne(r, "constante MesureY1 ");
    ASSERT_FALSE(mx.empty()) << r;
    ASSERT_FALSE(my.empty()) << r;
    const double x = std::strtod(mx.c_str() + 19, nullptr), y = std::strtod(my.c_str() + 19, nullptr);
    EXPECT_DOUBLE_EQ(x, ValeurDeLigne(reticule, "x")) << reticule;
    EXPECT_DOUBLE_EQ(y, ValeurDeLigne(reticule, "y")) << reticule;
    EXPECT_NE(mx.find("{69405710-DA29-48F9-BF51-15267642CEF1}"), std::string::npos) << mx;
    EXPECT_LE(std::abs(y), 5.05) << my;
}

} // namespace
