#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/messages.h"
#include "tests/video/clipsynthetique.h"
#include "tests/core/demarrage_processus.h"
#include "video/playervideo.h"

namespace {

std::string MessageDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

class PlayerVideo : public ::testing::Test {
protected:
    std::string Clip(const std::string& nom, const TOptionsClip& options) {
        const std::string chemin = dossier / nom;
        EXPECT_TRUE(EcritClip(chemin, options));
        return chemin;
    }
    TDossierTemporaire dossier;
    TPlayerVideo player;
};

TEST_F(PlayerVideo, FrameCountTimeAndSeekingShowTheFrameAsked) {
    for (const std::string& codec : {std::string("ffv1"), std::string("mjpeg"), std::string("mpeg4")}) {
        SCOPED_TRACE(codec);
        TOptionsClip o;
        o.Codec = codec;
        o.NombreImages = 40;
        o.ImagesParSeconde = 20;
        o.Gop = 10;
        player.SetFileName(Clip("c_" + codec + ".avi", o));
        ASSERT_TRUE(player.Open());
        ASSERT_TRUE(player.Initialized());
        EXPECT_FALSE(player.ModeJPEG());
        EXPECT_EQ(player.FrameCount(), 40);
        EXPECT_EQ(player.StopFrame(), 39);
        EXPECT_NEAR(player.TimePerFrame(), 0.05, 1e-9);
        EXPECT_EQ(player.WidthVideo(), 160);
        EXPECT_EQ(player.HeightVideo(), 120);
        EXPECT_EQ(player.Position(), 0);
        EXPECT_EQ(LitCompteur(player.Frame()), 0);
        for (int i = 1; i < 40; ++i) {
            EXPECT_TRUE(player.NextFrame());
            ASSERT_EQ(LitCompteur(player.Frame()), i);
        }
        EXPECT_FALSE(player.NextFrame());
        EXPECT_EQ(player.Position(), 39);
        for (int i = 38; i >= 0; --i) {
            player.PrecFrame();
            ASSERT_EQ(player.Position(), i);
            ASSERT_EQ(LitCompteur(player.Frame()), i);
        }
        std::mt19937 alea(7);
        for (int k = 0; k < 60; ++k) {
            const int n = static_cast<int>(alea() % 40);
            player.SetPosition(n);
            ASSERT_EQ(player.Position(), n);
            ASSERT_EQ(LitCompteur(player.Frame()), n) << "after jump " << k;
        }
        player.SetPosition(500);
        EXPECT_EQ(player.Position(), 39);
        player.SetPosition(-3);
        EXPECT_EQ(player.Position(), 0);
        player.LastFrame();
        EXPECT_EQ(LitCompteur(player.Frame()), 39);
        player.FirstFrame();
        EXPECT_EQ(LitCompteur(player.Frame()), 0);
    }
}

TEST_F(PlayerVideo, OddWidthGrabsWithoutShear) {
    TOptionsClip o;
    o.Largeur = 350;
    o.Hauteur = 61;
    o.NombreImages = 5;
    player.SetFileName(Clip("impair.avi", o));
    ASSERT_EQ(player.WidthVideo(), 350);
    player.SetPosition(3);
    const TImage24 attendu = ImageClip(o, 3);
    const TImage24& lu = player.Frame();
    ASSERT_EQ(lu.Largeur, 350);
    ASSERT_EQ(lu.Hauteur, 61);
    int differences = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 3 * 350; ++x) differences += lu.Ligne(y)[x] != attendu.Ligne(y)[x];
    EXPECT_EQ(differences, 0);
}

TEST_F(PlayerVideo, DuplicateFramesAreSkippedInTheStepDirection) {
    TOptionsClip o;
    o.NombreImages = 10;
    // Frames 3-4 repeat 2, frame 9 repeats 8.
    o.Contenus = {0, 1, 2, 2, 2, 5, 6, 7, 8, 8};
    player.SetFileName(Clip("doublons.avi", o));
    ASSERT_EQ(player.FrameCount(), 10);
    player.SetPosition(2);
    EXPECT_TRUE(player.NextFrame());
    EXPECT_EQ(player.Position(), 5);
    EXPECT_EQ(LitCompteur(player.Frame()), 5);
    player.PrecFrame();
    EXPECT_EQ(player.Position(), 4);
    EXPECT_EQ(LitCompteur(player.Frame()), 2);
    player.PrecFrame(); // 3 and 2 show the same picture as 4
    EXPECT_EQ(player.Position(), 1);
    EXPECT_EQ(LitCompteur(player.Frame()), 1);
    // At the end of the range the skipping stops on the duplicate.
    player.SetPosition(8);
    EXPECT_TRUE(player.NextFrame());
    EXPECT_EQ(player.Position(), 9);
    EXPECT_EQ(LitCompteur(player.Frame()), 8);
    // Backwards from the start of a run of duplicates down to frame 0.
    TOptionsClip debut;
    debut.NombreImages = 4;
    debut.Contenus = {0, 0, 0, 3};
    player.SetFileName(Clip("debut.avi", debut));
    player.LastFrame();
    player.PrecFrame();
    player.PrecFrame();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(LitCompteur(player.Frame()), 0);
}

TEST_F(PlayerVideo, SeekingToTheCurrentFrameNeitherReloadsNorRepaints) {
    TOptionsClip o;
    o.NombreImages = 6;
    player.SetFileName(Clip("six.avi", o));
    int repeints = 0;
    player.OnRepaint = [&] { ++repeints; };
    player.SetPosition(3);
    EXPECT_EQ(repeints, 1);
    const auto chargements = player.NombreChargements();
    player.SetPosition(3);
    EXPECT_EQ(player.NombreChargements(), chargements);
    EXPECT_EQ(repeints, 1);
}

TEST_F(PlayerVideo, PicturesOpenAsAThousandFrames) {
    TOptionsClip o;
    o.Largeur = 120;
    o.Hauteur = 90;
    const TImage24 image = ImageClip(o, 77);
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"photo.jpg", "mjpeg"}, {"image bmp.bmp", "bmp"}, {"cote'.JPEG", "mjpeg"},
        {"guillemets\".jpg\"", "mjpeg"}, {" blancs.jpg ", "mjpeg"}};
    // A picture after a video: the closed video no longer counts.
    TOptionsClip video;
    player.SetFileName(Clip("avant.avi", video));
    for (const auto& [nom, codec] : cas) {
        SCOPED_TRACE(nom);
        ASSERT_TRUE(EcritImageFichier(dossier / nom, image, codec));
        player.SetFileName(dossier / nom);
        ASSERT_TRUE(player.Open());
        EXPECT_TRUE(player.ModeJPEG());
        EXPECT_EQ(player.FrameCount(), 1000);
        EXPECT_EQ(player.WidthVideo(), 120);
        EXPECT_EQ(player.HeightVideo(), 90);
        EXPECT_EQ(LitCompteur(player.Frame()), 77);
        player.SetTimePerFrame(0.04);
        player.SetPosition(998);
        EXPECT_TRUE(player.NextFrame());
        EXPECT_EQ(player.Position(), 999);
        EXPECT_FALSE(player.NextFrame());
        EXPECT_EQ(player.Position(), 1000);
        player.SetPosition(5);
        EXPECT_EQ(player.Position(), 5);
    }
}

TEST_F(PlayerVideo, RefusedNamesLeaveThePlayerClosed) {
    const std::string absent = dossier / "absent.avi";
    EXPECT_EQ(MessageDe([&] { player.SetFileName(absent); }), "File not found: " + absent);
    EXPECT_FALSE(player.Open());
    for (const std::string& nom : {std::string("concat:") + absent + "|" + absent, std::string("http://exemple.org/v.avi"),
                                  dossier.Chemin(), std::string("/dev/null")}) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(nom); }), MsgImpossibleDeLire() + " " + nom);
        EXPECT_FALSE(player.Open());
        EXPECT_EQ(player.FileName(), "");
    }
    // A picture that cannot be read raises; a video that cannot be read opens with zero frames.
    {
        std::FILE* f = std::fopen((dossier / "faux.jpg").c_str(), "wb");
        std::fputs("pas une image", f);
        std::fclose(f);
        f = std::fopen((dossier / "faux.avi").c_str(), "wb");
        std::fputs("pas une video", f);
        std::fclose(f);
    }
    EXPECT_NE(MessageDe([&] { player.SetFileName(dossier / "faux.jpg"); }), "");
    EXPECT_FALSE(player.Open());
    player.SetFileName(dossier / "faux.avi");
    EXPECT_TRUE(player.Open());
    EXPECT_FALSE(player.Initialized());
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_FALSE(player.NextFrame() && player.Position() != 0);
    player.SetFileName("");
    EXPECT_FALSE(player.Open());
}

TEST_F(PlayerVideo, PictureKeepsItsRatioCentredAndCoordinatesRoundTrip) {
    TOptionsClip o;
    o.Largeur = 200;
    o.Hauteur = 100;
    o.NombreImages = 2;
    player.SetFileName(Clip("large.avi", o));
    struct Cas {
        int largeur, hauteur, apercuL, apercuH, decX, decY;
    };
    for (const Cas c : {Cas{400, 400, 400, 200, 0, 100}, Cas{300, 100, 200, 100, 50, 0}, Cas{201, 77, 154, 77, 23, 0}}) {
        player.TailleControle(c.largeur, c.hauteur);
        EXPECT_EQ(player.WidthApercuVideo(), c.apercuL);
        EXPECT_EQ(player.HeightApercuVideo(), c.apercuH);
        EXPECT_EQ(player.DecalageImageX(), c.decX);
        EXPECT_EQ(player.DecalageImageY(), c.decY);
        for (int x = 0; x <= 200; x += 13)
            for (int y = 0; y <= 100; y += 9) {
                int cx, cy, vx, vy;
                player.XYVideoTOXYPlayer(x, y, cx, cy);
                player.XYPlayerToXYVideo(cx, cy, vx, vy);
                const double pixelX = 200.0 / c.apercuL, pixelY = 100.0 / c.apercuH;
                EXPECT_LE(std::abs(vx - x), std::max(1.0, std::ceil(pixelX)));
                EXPECT_LE(std::abs(vy - y), std::max(1.0, std::ceil(pixelY)));
            }
    }
    // Clicks outside the picture go to its nearest edge.
    player.TailleControle(400, 400);
    double vx, vy;
    player.XYPlayerToXYVideo(-20.0, 10.0, vx, vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    player.XYPlayerToXYVideo(399.0, 390.0, vx, vy);
    EXPECT_NEAR(vx, 199.5, 1e-9);
    EXPECT_EQ(vy, 100);
}

} // namespace
