#include <gtest/gtest.h>

#include <cmath>

#include "tests/video/clipsynthetique.h"
#include "tests/core/demarrage_processus.h"
#include "video/detecteurmouvement.h"
#include "video/playervideo.h"

namespace {

// The disc crosses the picture from left to right along a parabola.
bool Trajet(int i, double& x, double& y) {
    x = 30 + 11 * i;
    y = 60 + (i - 12) * (i - 12) / 2;
    return true;
}

struct Releve {
    int64_t Frame;
    double X, Y;
};

class DetecteurMouvement : public ::testing::Test {
protected:
    void SetUp() override {
        options.Largeur = 320;
        options.Hauteur = 200;
        options.NombreImages = 25;
        options.Disque = Trajet;
        options.Rayon = 6;
        ASSERT_TRUE(EcritClip(dossier / "disque.avi", options));
        player.SetFileName(dossier / "disque.avi");
        ASSERT_EQ(player.FrameCount(), 25);
        detecteur.Affecte_PlayerVideo(&player);
        detecteur.OnMotionDetected = [&](double x, double y) { releves.push_back({player.Position(), x, y}); };
    }
    // Clicks the object on frame `frame`, then runs both passes from `depart`.
    void Detecte(int depart) {
        player.SetPosition(3);
        detecteur.Init(player.WidthVideo(), player.HeightVideo());
        double x, y;
        Trajet(3, x, y);
        detecteur.DefinirCouleurObjet(static_cast<int>(x), static_cast<int>(y));
        detecteur.Init(player.WidthVideo(), player.HeightVideo());
        detecteur.StopDetection = false;
        player.SetPosition(depart);
        detecteur.DetermineFond();
        if (!detecteur.StopDetection) detecteur.DetermineMouvemant();
    }
    TDossierTemporaire dossier;
    TOptionsClip options;
    TPlayerVideo player;
    TDetecteurMouvement detecteur;
    std::vector<Releve> releves;
};

TEST_F(DetecteurMouvement, FindsTheDiscOnEveryFrameInsideTheZone) {
    // The zone's corners given in the wrong order are put right.
    detecteur.DefinirPoint1ZoneDetection(250, 190);
    detecteur.DefinirPoint2ZoneDetection(10, 10);
    EXPECT_EQ(detecteur.X1Zone, 10);
    EXPECT_EQ(detecteur.X2Zone, 250);
    EXPECT_EQ(detecteur.Y1Zone, 10);
    EXPECT_TRUE(detecteur.ZoneDetectionOK());
    Detecte(0);
    EXPECT_TRUE(detecteur.ObjetDetectionOK);
    EXPECT_EQ(detecteur.CouleurObjet & 0xFF, 255);
    ASSERT_EQ(releves.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        double x, y;
        Trajet(i, x, y);
        EXPECT_EQ(releves[i].Frame, i);
        if (x <= 250) {
            EXPECT_NEAR(releves[i].X, x, 1.0);
            EXPECT_NEAR(releves[i].Y, y, 1.0);
        } else {
            EXPECT_TRUE(std::isnan(releves[i].X));
            EXPECT_TRUE(std::isnan(releves[i].Y));
        }
    }
    // The player goes back to the first frame of the detection.
    EXPECT_EQ(detecteur.PremierFrame, 0);
    // The virtual background holds the texture where the disc passed, not red.
    const uint8_t* fond = detecteur.FrameFond().Ligne(60) + 3 * 140;
    EXPECT_LT(fond[2], 200);
}

TEST_F(DetecteurMouvement, StartedMidClipReportsThatFrameFirst) {
    Detecte(10);
    ASSERT_EQ(releves.size(), 15u);
    EXPECT_EQ(releves.front().Frame, 10);
    EXPECT_EQ(detecteur.PremierFrame, 10);
    double x, y;
    Trajet(10, x, y);
    EXPECT_NEAR(releves.front().X, x, 1.0);
    EXPECT_NEAR(releves.front().Y, y, 1.0);
}

TEST_F(DetecteurMouvement, StopDuringTheBackgroundPassSkipsTheDetection) {
    int pompes = 0;
    detecteur.OnPompe = [&] {
        if (++pompes == 8) detecteur.StopDetection = true; // Escape pressed
    };
    Detecte(0);
    EXPECT_TRUE(detecteur.StopDetection);
    EXPECT_TRUE(releves.empty());
    EXPECT_GT(player.Position(), 0);
    EXPECT_LT(player.Position(), 24);
    // A new detection after the stop runs whole.
    detecteur.OnPompe = nullptr;
    Detecte(0);
    EXPECT_EQ(releves.size(), 25u);
}

TEST_F(DetecteurMouvement, AnObjectThatNeverMovesIsNeverFound) {
    TOptionsClip fixe = options;
    fixe.Disque = [](int, double& x, double& y) {
        x = 100;
        y = 100;
        return true;
    };
    ASSERT_TRUE(EcritClip(dossier / "fixe.avi", fixe));
    player.SetFileName(dossier / "fixe.avi");
    player.SetPosition(3);
    detecteur.Init(320, 200);
    detecteur.DefinirCouleurObjet(100, 100);
    detecteur.Init(320, 200);
    player.SetPosition(0);
    detecteur.DetermineFond();
    detecteur.DetermineMouvemant();
    ASSERT_EQ(releves.size(), 25u);
    for (const auto& r : releves) EXPECT_TRUE(std::isnan(r.X));
}

TEST_F(DetecteurMouvement, SettingsBlockRoundTrips) {
    detecteur.CouleurObjet = 0x1020FF;
    detecteur.DefinirPoint1ZoneDetection(5, 6);
    detecteur.DefinirPoint2ZoneDetection(300, 150);
    detecteur.ObjetDetectionOK = true;
    detecteur.PointValide = true;
    detecteur.PremierFrame = 12;
    const std::string texte = detecteur.TexteXml();
    EXPECT_NE(texte.find("DETECTION_AVI"), std::string::npos);
    // Properties in their saved order.
    const std::vector<std::string> ordre = {"CouleurObjet", "X1Zone", "X2Zone", "Y1Zone", "Y2Zone",
                                            "PremiereImage", "DerniereImage", "ZoneDetectPoint1OK",
                                            "ZoneDetectPoint2OK", "ObjetDetectionOK", "WidthZoneDetection",
                                            "HeightZoneDetection", "PointValide", "PremierFrame"};
    size_t position = 0;
    for (const auto& nom : ordre) {
        std::string balise = "<" + nom + ">";
        for (auto& c : balise) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto p = texte.find(balise, position);
        ASSERT_NE(p, std::string::npos) << nom;
        position = p;
    }
    TDetecteurMouvement relu;
    relu.LitTexteXml(texte);
    EXPECT_EQ(relu.CouleurObjet, 0x1020FF);
    EXPECT_EQ(relu.X1Zone, 5);
    EXPECT_EQ(relu.Y2Zone, 150);
    EXPECT_TRUE(relu.ZoneDetectionOK());
    EXPECT_TRUE(relu.ObjetDetectionOK);
    EXPECT_TRUE(relu.PointValide);
    EXPECT_EQ(relu.PremierFrame, 12);
    EXPECT_EQ(relu.TexteXml(), texte);
}

// A frame that repeats the previous one (a clip of 12.5 pictures/s stored at 25 frames/s, written
// losslessly or by a lossy encoder that does not repeat it byte for byte, its last frame a repeat
// too) and a frame that does not decode give no position: each picture gives one, on its first
// frame. Zeroed frames give none with any encoder: FFV1's decoder patches them up with the frame
// before, and MPEG-4's frames predicted from them (up to the next key frame) are no picture either.
TEST_F(DetecteurMouvement, RepeatedAndUnreadableFramesGiveNoPosition) {
    struct Cas {
        const char* nom;
        const char* codec;
        bool doublons;
        int effacePremiere, effaceDerniere;
        int gop;
        int finIllisible; // last frame without a picture
    };
    for (const Cas& c :
         {Cas{"doublons.avi", "ffv1", true, -1, -1, 50, -1}, Cas{"doublons_mpeg4.avi", "mpeg4", true, -1, -1, 50, -1},
          Cas{"efface.avi", "mjpeg", false, 6, 9, 50, 9}, Cas{"efface_ffv1.avi", "ffv1", false, 6, 9, 10, 9},
          Cas{"efface_mpeg4.avi", "mpeg4", false, 12, 13, 10, 19}}) {
        SCOPED_TRACE(c.nom);
        TOptionsClip o = options;
        o.Codec = c.codec;
        o.Gop = c.gop;
        o.NombreImages = c.doublons ? 26 : 25;
        o.Contenus.clear();
        for (int i = 0; i < o.NombreImages; ++i)
            o.Contenus.push_back(c.doublons ? i / 2 : i);
        const std::string nom = dossier / c.nom;
        ASSERT_TRUE(EcritClip(nom, o));
        if (c.effacePremiere >= 0) {
            ASSERT_TRUE(EffaceImagesAVI(nom, c.effacePremiere, c.effaceDerniere));
        }
        player.SetFileName(nom);
        releves.clear();
        detecteur.Init(player.WidthVideo(), player.HeightVideo());
        double x, y;
        Trajet(o.Contenus[11], x, y);
        player.SetPosition(11);
        detecteur.DefinirCouleurObjet(static_cast<int>(x), static_cast<int>(y));
        detecteur.Init(player.WidthVideo(), player.HeightVideo());
        detecteur.StopDetection = false;
        player.SetPosition(0);
        detecteur.DetermineFond();
        detecteur.DetermineMouvemant();
        std::vector<int64_t> attendues;
        for (int i = 0; i < o.NombreImages; ++i)
            if ((i == 0 || o.Contenus[i] != o.Contenus[i - 1]) &&
                (i < c.effacePremiere || i > c.finIllisible))
                attendues.push_back(i);
        std::vector<int64_t> frames;
        for (const Releve& r : releves)
            frames.push_back(r.Frame);
        EXPECT_EQ(frames, attendues);
        for (const Releve& r : releves) {
            Trajet(o.Contenus[static_cast<size_t>(r.Frame)], x, y);
            EXPECT_NEAR(r.X, x, 1.0) << r.Frame;
            EXPECT_NEAR(r.Y, y, 1.0) << r.Frame;
        }
    }
}

} // namespace
