// The real program under Xvfb, driven by its test script hook: "Analyse de séquences vidéos" opens
// a generated clip of a red disc, origin and scale are clicked, the automatic detection runs and
// the curves "Mouvement X"/"Mouvement Y" follow the disc's known path within one pixel's worth of
// metres; "Transférer vers les vecteurs" gives them to the vectors window (opened idle from
// "Vecteurs" before); after saving, closing and opening the document the study is back on the same
// video and frame, and the vectors window on the same curves.
#include "tests/app/programme_scripte.h"
#include "tests/video/clipsynthetique.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

bool Trajet(int i, double& x, double& y) {
    x = 30 + 11 * i;
    y = 60 + (i - 12) * (i - 12) / 2;
    return true;
}

class EtudeAVIPirox : public TProgrammeScripte {};

TEST_F(EtudeAVIPirox, DetectionAutomatiqueDonneLeTrajetEtRelue) {
    TOptionsClip o;
    o.Largeur = 320;
    o.Hauteur = 200;
    o.NombreImages = 25;
    o.Rayon = 6;
    o.Disque = Trajet;
    const std::string clip = tmp / "disque.avi";
    ASSERT_TRUE(EcritClip(clip, o));
    double x3 = 0, y3 = 0;
    Trajet(3, x3, y3);
    const std::string doc = tmp / "video.pirox";
    const std::string rapport = Lance(
        "menu Traitements|Calculs spécifiques|Vecteurs\nvecteurs\n"
        "menu Edition|Analyse de séquences vidéos\n"
        "video ouvre " + clip + "\n"
        "controle ButtonOrigine\nvideo clic 20 180\n"
        "controle bsSkinButtonEtalon\nvideo clic 20 190\nreponse texte 0.5\nvideo clic 220 190\n"
        "controle ButtonPointAuto\n"
        "controle bsSkinButtonZone\nvideo clic 5 12\nvideo clic 315 195\n"
        "controle bsSkinButtonObjet\nvideo image 3\nvideo clic " + std::to_string(static_cast<int>(x3)) + " " +
        std::to_string(static_cast<int>(y3)) + "\nvideo image 0\n"
        "video detection\nvideo image 9\nvideo rapport\n"
        "controle bsSkinButtonVecteur\nvecteurs\n"
        "enregistre " + doc + "\nquitte\n");
    EXPECT_EQ(rapport.find("absent"), std::string::npos) << rapport;
    // "Vecteurs" opens the vectors window, idle until the study sends its curves.
    const auto vecteurs = LignesDebutant(rapport, "vecteurs ");
    ASSERT_EQ(vecteurs.size(), 2u) << rapport;
    EXPECT_EQ(vecteurs[0].rfind("vecteurs visible | actif 0 | x - | y - | points 0 |", 0), 0u) << vecteurs[0];
    EXPECT_EQ(vecteurs[1].rfind("vecteurs visible | actif 1 | x Mouvement X | y Mouvement Y | points 25 |", 0), 0u)
        << vecteurs[1];
    EXPECT_NE(rapport.find("video " + clip + " image 9/24 origine 1 echelle 1"), std::string::npos) << rapport;
    const auto points = LignesDebutant(rapport, "mouvement ");
    ASSERT_EQ(points.size(), 25u) << rapport;
    const double c = 0.5 / 200; // metres per pixel
    for (const std::string& l : points) {
        std::istringstream in(l.substr(10));
        int i = 0;
        double t = 0, x = 0, y = 0;
        in >> i >> t >> x >> y;
        double px = 0, py = 0;
        Trajet(i, px, py);
        EXPECT_NEAR(t, i * 0.04, 1e-9) << l;
        EXPECT_NEAR(x, c * (px - 20), c) << l;
        EXPECT_NEAR(y, c * (180 - py), c) << l;
    }
    // The document brings the study back on the same video and frame.
    const std::string relu = Lance("ouvre " + doc + "\nvideo rapport\nvecteurs\nquitte\n");
    EXPECT_NE(relu.find("video " + clip + " image 9/24 origine 1 echelle 1"), std::string::npos) << relu;
    EXPECT_EQ(LignesDebutant(relu, "mouvement ").size(), 25u) << relu;
    EXPECT_NE(relu.find("| actif 1 | x Mouvement X | y Mouvement Y | points 25 |"), std::string::npos) << relu;
}

// A damaged 2 GiB video opened in the study: the progress window "Ouverture de la vidéo" shows, and
// Escape on it stops the opening, leaving the study without a video; a good clip opens after it.
TEST_F(EtudeAVIPirox, EchapArreteLOuvertureDUneGrandeVideoEndommagee) {
    TOptionsClip o;
    o.NombreImages = 5;
    const std::string clip = tmp / "bon.avi";
    ASSERT_TRUE(EcritClip(clip, o));
    const std::string zeros = tmp / "zeros.avi";
    {
        std::ifstream f(clip, std::ios::binary);
        std::string entete(4096, '\0');
        f.read(entete.data(), static_cast<std::streamsize>(entete.size()));
        std::ofstream(zeros, std::ios::binary)
            .write(entete.data(), static_cast<std::streamsize>(entete.size()));
    }
    ASSERT_EQ(::truncate(zeros.c_str(), off_t{2} << 30), 0);
    const std::string rapport = Lance("menu Edition|Analyse de séquences vidéos\n"
                                      "video ouvre-attente " +
                                      zeros +
                                      "\nvideo echap\nvideo ouverture\nvideo rapport\n"
                                      "video ouvre " +
                                      clip + "\nvideo rapport\nquitte\n");
    EXPECT_NE(rapport.find("video echap OuvertureVideo\n"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("video ouverture annulee\n"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("video  image 0/-1 "), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("video " + clip + " image 0/4 "), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("message "), std::string::npos) << rapport;
}

} // namespace
