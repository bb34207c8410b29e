// The real program under Xvfb, driven by its test script hook: a generated clip of a red disc on a
// known path is pointed by hand on every other frame, the curves go to the vectors window, which
// leaves the frames without a time out of its derivatives, says how many, and gives speeds that
// match the path's within the pointing error.
#include "tests/app/programme_scripte.h"
#include "tests/video/pointage_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Pixels of the disc's centre on frame i (whole pixels on the even frames).
bool Trajet(int i, double& x, double& y) {
    x = 30 + 11 * i;
    y = 60 + (i - 12) * (i - 12) / 2.0;
    return true;
}

class VecteursImagesSautees : public TProgrammeScripte {};

TEST_F(VecteursImagesSautees, VitessesDuTrajetPointeUneImageSurDeux) {
    const std::string clip = tmp / "disque.avi";
    ASSERT_TRUE(EcritClipDisque(clip, 6, Trajet));
    std::string script = ScriptPointageUneImageSurDeux(clip, Trajet);
    script += "video rapport\ncontrole bsSkinButtonVecteur\nvecteurs\n";
    const int points[] = {2, 6, 11, 12, 18, 22};
    for (int i : points) script += "vecteurs point " + std::to_string(i) + "\n";
    script += "quitte\n";
    const std::string rapport = Lance(script);
    EXPECT_EQ(rapport.find("absent"), std::string::npos) << rapport;
    // Every other frame pointed: the odd ones have no time.
    const auto mouvement = LignesDebutant(rapport, "mouvement ");
    ASSERT_EQ(mouvement.size(), 25u) << rapport;
    EXPECT_NE(mouvement[1].find("nan"), std::string::npos) << mouvement[1];
    // Said once, with the count.
    EXPECT_NE(rapport.find("message Tracé de vecteurs en mécanique\r\n12 image(s) sans temps ignorée(s) : vitesses et "
                           "accélérations calculées sur les 13 autres"),
              std::string::npos)
        << rapport;
    EXPECT_EQ(rapport.find("Les valeurs en X doivent être toutes différentes"), std::string::npos) << rapport;
    const auto vecteurs = LignesDebutant(rapport, "vecteurs ");
    ASSERT_EQ(vecteurs.size(), 1u + std::size(points)) << rapport;
    EXPECT_EQ(vecteurs[0].rfind("vecteurs visible | actif 1 | x Mouvement X | y Mouvement Y | points 25 |", 0), 0u)
        << vecteurs[0];
    EXPECT_NE(vecteurs[0].find("| sans temps 12"), std::string::npos) << vecteurs[0];
    // The path's speed: 11 px and −(i − 12) px per frame of 0.04 s, at 0.5 m per 200 px; one pixel
    // of pointing error over the 0.08 s between two pointed frames.
    const double c = 0.5 / 200, dt = 0.04;
    for (size_t k = 0; k < std::size(points); ++k) {
        const int i = points[k];
        const std::string& l = vecteurs[k + 1];
        EXPECT_NE(l.find("| point " + std::to_string(i) + " |"), std::string::npos) << l;
        const double v = ValeurDeLigne(l, "vitesse");
        if (i % 2) {
            EXPECT_NE(l.find("| vitesse - |"), std::string::npos) << l;
            continue;
        }
        EXPECT_NEAR(ValeurDeLigne(l, "t"), i * dt, 1e-9) << l;
        const double vrai = c / dt * std::hypot(11.0, i - 12.0);
        EXPECT_NEAR(v, vrai, c / (2 * dt)) << l;
    }
}

} // namespace
