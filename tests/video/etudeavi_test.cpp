// The video study model on the real document and processing libraries: origin, scale and axes,
// the scale's dialog, hand and detector pointing into "Mouvement X"/"Mouvement Y", the markers and
// overlays drawn on the player, the saved block and its reading back.
#include "app/video/etudeavi.h"
#include "core/base/langue/messages.h"
#include "core/program/routines/routinesvaleurs.h"
#include "tests/app/traitement_environnement.h"
#include "tests/core/demarrage_processus.h"
#include "tests/video/clipsynthetique.h"
#include "video/playervideo.h"

#include <cmath>
#include <deque>

namespace {

// These two identifiers are the units the curves must report: kMetre for the positions and kTemps
// for the times. SetUp registers them with the symbols m and s, and the label test also writes a
// length with kMetre.
constexpr const char* kMetre = "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}";
constexpr const char* kTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";

// Each test gets a new study attached to a player that is open on a generated clip of 20 frames,
// 400 by 320. The dialog that asks for the scale's length is replaced by a queue: reponses holds
// the answers to give, demandes keeps the text offered at each request.
class EtudeAVITest : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        AjouteUnitesUtilisateur(*unites, {{kMetre, "m"}, {kTemps, "s"}});
        TOptionsClip o;
        o.Largeur = 400;
        o.Hauteur = 320;
        o.NombreImages = 20;
        // At 25 frames/s one frame lasts 0.04 s, the step expected between the curves' times.
        o.ImagesParSeconde = 25;
        clip = dossier / "etude.avi";
        ASSERT_TRUE(EcritClip(clip, o));
        player.TailleControle(400, 320); // control pixels are video pixels
        etude = std::make_unique<TEtudeAVI>();
        etude->Affecte_PlayerVideo(&player);
        // This starting length is what the first request offers as its text, so the scale test
        // finds "1" at the front of demandes.
        etude->SetLongeurEtalon(1);
        // Returning true accepts what was put in texte, returning false cancels. An empty queue
        // cancels as well, so a study that keeps asking after bad answers stops instead of looping
        // for ever.
        etude->DemandeLongueur = [this](std::string& texte) {
            demandes.push_back(texte);
            if (reponses.empty()) return false;
            const std::string r = reponses.front();
            reponses.pop_front();
            if (r == "<annuler>") return false;
            texte = r;
            return true;
        };
        etude->SetNomDuFichier(clip);
        ASSERT_TRUE(player.Open());
    }
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown, so without this reset the study
        // would outlive the environment it works on.
        etude.reset();
        EnvironnementTraitement::TearDown();
    }
    // Origin (100, 200); scale (100, 300)-(300, 300) of `longueur` metres through the clicks.
    void Repere(const std::string& longueur = "0.5") {
        etude->ModeSaisieOrigine();
        etude->ClickSurDCAPlayer(100, 200);
        etude->ModeSaisieEchelle();
        etude->ClickSurDCAPlayer(100, 300);
        // The answer must be queued before the second click, because that click asks for the
        // length. Assigning also drops answers left from earlier steps. With the default, 200
        // pixels stand for 0.5 m, which is 0.0025 m per pixel in the values expected by the tests.
        reponses = {longueur};
        etude->ClickSurDCAPlayer(300, 300);
    }
    // Runs f and returns the message of the exception it throws, or an empty text when it throws
    // none, so a test can compare the message directly.
    std::string Erreur(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    TDossierTemporaire dossier;
    std::string clip;
    TPlayerVideo player;
    std::unique_ptr<TEtudeAVI> etude;
    std::deque<std::string> reponses;
    std::vector<std::string> demandes;
};

TEST_F(EtudeAVITest, OriginScaleAndAxesConvertPixelsToMetres) {
    Repere();
    EXPECT_EQ(etude->StatusSaisie(), SS_Idle);
    ASSERT_TRUE(etude->ConversionOK());
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), 0.5);
    struct Cas {
        bool droite, haut;
        double x, y;
    };
    // Pixel (300, 100) is 200 pixels right of the origin and 100 above it: 200 * 0.0025 = 0.5 and
    // 100 * 0.0025 = 0.25. Picture rows grow downwards, so y is positive only with the axis
    // upwards. Turning an axis round changes the sign of its own coordinate, and the way back to
    // pixels must give the same point.
    for (const Cas c : {Cas{true, true, 0.5, 0.25}, Cas{false, false, -0.5, -0.25}, Cas{true, false, 0.5, -0.25},
                        Cas{false, true, -0.5, 0.25}}) {
        etude->SetAxeVersLaDroite(c.droite);
        etude->SetAxeVersLeHaut(c.haut);
        EXPECT_NEAR(etude->XReel(300), c.x, 1e-12);
        EXPECT_NEAR(etude->YReel(100), c.y, 1e-12);
        EXPECT_EQ(etude->XPixel(c.x), 300);
        EXPECT_EQ(etude->YPixel(c.y), 100);
    }
    // A negative length flips both axes; 0 is ignored.
    etude->SetAxeVersLaDroite(true);
    // The last case left the x axis pointing left, so both axes are put back first; the signs
    // below then come from the negative length alone.
    etude->SetAxeVersLeHaut(true);
    etude->SetLongeurEtalon(-0.5);
    EXPECT_NEAR(etude->XReel(300), -0.5, 1e-12);
    EXPECT_NEAR(etude->YReel(100), -0.25, 1e-12);
    etude->SetLongeurEtalon(0);
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), -0.5);
}

TEST_F(EtudeAVITest, ScaleClicksSnapAskTheLengthAndCancelRestores) {
    etude->ModeSaisieOrigine();
    etude->ClickSurDCAPlayer(10, 10);
    // Snapped straight: horizontal, then vertical.
    etude->ModeSaisieEchelle();
    etude->ClickSurDCAPlayer(100, 300);
    // The first two answers are not numbers and make the study ask again; the third, with a
    // decimal comma, is read as 2.5.
    reponses = {"abc", "", "2,5"};
    // From (100, 300) this is 210 pixels across and 5 down, so the line is taken as horizontal and
    // the second y becomes 300 instead of 305.
    etude->ClickSurDCAPlayer(310, 305);
    EXPECT_EQ(etude->X2Echelle, 310);
    EXPECT_EQ(etude->Y2Echelle, 300);
    EXPECT_EQ(demandes.size(), 3u); // asked again while not a number
    EXPECT_EQ(demandes.front(), "1");
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), 2.5);
    EXPECT_TRUE(etude->EchelleOK());
    // Redefined then cancelled: the previous scale comes back.
    etude->ModeSaisieEchelle();
    etude->ClickSurDCAPlayer(100, 300);
    reponses = {"<annuler>"};
    etude->ClickSurDCAPlayer(104, 200);
    EXPECT_TRUE(etude->EchelleOK());
    EXPECT_EQ(etude->X2Echelle, 310);
    EXPECT_EQ(etude->Y2Echelle, 300);
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), 2.5);
    // Vertical snapping; "0" keeps the length.
    etude->ModeSaisieEchelle();
    etude->ClickSurDCAPlayer(100, 100);
    reponses = {"0"};
    // Here the move is 4 pixels across and 150 down, so the line is vertical and x returns to 100.
    etude->ClickSurDCAPlayer(104, 250);
    EXPECT_EQ(etude->X2Echelle, 100);
    EXPECT_EQ(etude->Y2Echelle, 250);
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), 2.5);
    // Coincident points: "Echelle non valide", the second point stays unset, the length is still asked.
    etude->ModeSaisieEchelle();
    etude->ClickSurDCAPlayer(50, 50);
    reponses = {"3"};
    // The error reaches the caller as an exception, but only after the length 3 has been stored
    // and the input mode has gone back to idle.
    EXPECT_EQ(Erreur([&] { etude->ClickSurDCAPlayer(50, 50); }), MsgEchelleNonValide());
    EXPECT_FALSE(etude->EchellePoint2OK);
    EXPECT_EQ(etude->StatusSaisie(), SS_Idle);
    EXPECT_DOUBLE_EQ(etude->LongeurEtalon(), 3);
    // A first scale cancelled is cleared.
    TEtudeAVI neuve;
    neuve.Affecte_PlayerVideo(&player);
    neuve.DemandeLongueur = [](std::string&) { return false; };
    neuve.ModeSaisieEchelle();
    neuve.ClickSurDCAPlayer(20, 20);
    neuve.ClickSurDCAPlayer(80, 20);
    EXPECT_FALSE(neuve.EchellePoint1OK);
    EXPECT_FALSE(neuve.EchellePoint2OK);
    EXPECT_EQ(neuve.X2Echelle, 0);
}

TEST_F(EtudeAVITest, PointingFillsTheCurvesFromTheFirstPointedFrame) {
    // Before origin and scale nothing is recorded.
    etude->ModeSaisiePoint();
    etude->ClickSurDCAPlayer(150, 150);
    EXPECT_FALSE(etude->CourbeOK);
    EXPECT_EQ(player.Position(), 0);
    Repere();
    player.SetPosition(10);
    etude->ModeSaisiePoint();
    // Each accepted click moves the player on one frame, so these three land on frames 10, 11 and
    // 12 and leave it on 13.
    etude->ClickSurDCAPlayer(300, 100);
    etude->ClickSurDCAPlayer(200, 200);
    etude->ClickSurDCAPlayer(100, 300);
    EXPECT_EQ(player.Position(), 13);
    EXPECT_EQ(etude->IndexPremierPoint, 10);
    const auto cx = etude->FournirCourbeX(), cy = etude->FournirCourbeY();
    ASSERT_TRUE(cx);
    ASSERT_TRUE(cy);
    EXPECT_EQ(Nom(cx), MsgMouvementX());
    EXPECT_EQ(Nom(cy), MsgMouvementY());
    std::string unite;
    // The second argument of Variable and Valeurs picks the side of the curve: true for the times,
    // false for the positions.
    OleCheck(Variable(cx, false)->Get_Unite(&unite));
    EXPECT_EQ(unite, kMetre);
    OleCheck(Variable(cy, true)->Get_Unite(&unite));
    EXPECT_EQ(unite, kTemps);
    const auto t = Valeurs(cx, true), x = Valeurs(cx, false), y = Valeurs(cy, false);
    ASSERT_EQ(x.size(), 3u);
    // Time counts from the first pointed frame, so frame 10 is at 0 and not at 0.4 s.
    EXPECT_NEAR(t[0], 0, 1e-12);
    EXPECT_NEAR(t[2], 2 * 0.04, 1e-12);
    EXPECT_NEAR(x[0], 0.5, 1e-12);
    EXPECT_NEAR(y[0], 0.25, 1e-12);
    EXPECT_NEAR(x[1], 0.25, 1e-12);
    EXPECT_NEAR(y[2], -0.25, 1e-12);
    EXPECT_EQ(Valeurs(cy, true), t);
    // The marker of frame 12 is deleted on frame 12.
    player.SetPosition(12);
    EXPECT_TRUE(etude->PointEnCoursOk());
    EXPECT_EQ(etude->Marqueur(12), (std::pair<int, int>{100, 300}));
    // Deleting puts NaN at index 2 (frame 12 minus first frame 10) in both curves and does not
    // shorten them, so a point's index still gives its frame.
    etude->SupprimerPointEnCours();
    EXPECT_FALSE(etude->PointEnCoursOk());
    EXPECT_TRUE(std::isnan(Valeurs(cx, false)[2]));
    EXPECT_TRUE(std::isnan(Valeurs(cy, false)[2]));
    player.SetPosition(9);
    EXPECT_FALSE(etude->PointEnCoursOk());
    // Pointing the last frame ends the mode.
    player.SetPosition(19);
    etude->ClickSurDCAPlayer(120, 120);
    EXPECT_EQ(etude->StatusSaisie(), SS_Idle);
    // Frames 10 to 19 make ten points: frames 13 to 18, never clicked, still take their places.
    EXPECT_EQ(Valeurs(cx, false).size(), 10u);
    // Emptying the curves keeps them.
    etude->ViderLesCourbes();
    EXPECT_TRUE(Valeurs(cx, false).empty());
    EXPECT_EQ(etude->Marqueur(10).first, -1);
}

// The first click on a frame only stores the reference and the player stays there; the second
// records object minus reference. On the second frame that is (300 - 200) * 0.0025 = 0.25 in x and
// 0 in y.
TEST_F(EtudeAVITest, RelativeMovementTakesTwoClicksPerFrame) {
    Repere();
    etude->MvtRelatif = true;
    etude->ModeSaisiePoint();
    etude->ClickSurDCAPlayer(100, 200); // reference
    EXPECT_EQ(player.Position(), 0);
    etude->ClickSurDCAPlayer(300, 100); // object
    EXPECT_EQ(player.Position(), 1);
    etude->ClickSurDCAPlayer(200, 200);
    etude->ClickSurDCAPlayer(300, 200);
    const auto x = Valeurs(etude->FournirCourbeX(), false), y = Valeurs(etude->FournirCourbeY(), false);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 0.5, 1e-12);
    EXPECT_NEAR(y[0], 0.25, 1e-12);
    EXPECT_NEAR(x[1], 0.25, 1e-12);
    EXPECT_NEAR(y[1], 0, 1e-12);
}

TEST_F(EtudeAVITest, DetectorResultsAndTheMarkersShown) {
    Repere();
    // The curves are created before any point is given, so they can be read while still empty.
    etude->CreationDesCourbes();
    const double nan = std::nan("");
    // NaN before the first detection: nothing; after it: NaN points without marker.
    player.SetPosition(2);
    etude->NouveaupointSurImage(nan, nan);
    EXPECT_TRUE(Valeurs(etude->FournirCourbeX(), false).empty());
    player.SetPosition(3);
    etude->NouveaupointSurImage(60, 150);
    EXPECT_EQ(etude->IndexPremierPoint, 3);
    // Frames 5, 6 and 8 are lost; every other frame f has its marker at x = 20 * f. With frame 3
    // this makes nine points, frame 5 being at index 2.
    for (int f = 4; f < 12; ++f) {
        player.SetPosition(f);
        if (f == 5 || f == 6 || f == 8)
            etude->NouveaupointSurImage(nan, nan);
        else
            etude->NouveaupointSurImage(20 * f, 150);
    }
    const auto x = Valeurs(etude->FournirCourbeX(), false);
    ASSERT_EQ(x.size(), 9u);
    EXPECT_TRUE(std::isnan(x[2]));
    EXPECT_EQ(etude->Marqueur(5).first, -1);
    EXPECT_EQ(etude->Marqueur(7).first, 140);
    // Current frame 11, the last three valid points before it are frames 10, 9 and 7.
    EXPECT_EQ(etude->PremierIndexAffiche(11), 7);
    // Only frame 3 is valid before frame 4, fewer than the three wanted, so the display starts
    // from 0.
    EXPECT_EQ(etude->PremierIndexAffiche(4), 0);
    // Drawn markers: with all points off, frame 4 (before 7) is not drawn.
    player.SetPosition(11);
    // Draws the overlays on a black picture with all the points shown or only the latest, so that
    // any other colour comes from the study.
    auto dessine = [&](bool tous) {
        etude->AfficherTousLesPoints = tous;
        QImage image(400, 320, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        etude->TraceTotal(p);
        p.end();
        return image;
    };
    // Outer ring 2 pixels from the centre, inner square 1 pixel; "en cours" colours on frame 11.
    const QColor ext(0, 128, 0), in(202, 255, 202), enCoursExt(128, 0, 0), enCoursInt(255, 199, 198);
    QImage tous = dessine(true), quelques = dessine(false);
    EXPECT_EQ(tous.pixelColor(80 + 2, 150), ext);
    EXPECT_EQ(tous.pixelColor(80, 151), in);
    // A marker for frame 5 would be centred on x = 100 and its ring would pass through 102.
    EXPECT_EQ(tous.pixelColor(102, 150), QColor(Qt::black)); // frame 5: no marker
    EXPECT_EQ(quelques.pixelColor(80 + 2, 150), QColor(Qt::black));
    EXPECT_EQ(quelques.pixelColor(140 - 2, 150), ext);
    EXPECT_EQ(quelques.pixelColor(220 + 2, 150), enCoursExt);
    EXPECT_EQ(quelques.pixelColor(220, 150), enCoursInt);
}

TEST_F(EtudeAVITest, ZoomStaysWithinOneAndTen) {
    // One hundred steps go past either limit, so the zoom must stop at the bound.
    for (int i = 0; i < 100; ++i) etude->AugmenteZoom();
    EXPECT_DOUBLE_EQ(etude->ValeurZoom, 10);
    for (int i = 0; i < 100; ++i) etude->DiminueZoom();
    EXPECT_DOUBLE_EQ(etude->ValeurZoom, 1);
}

TEST_F(EtudeAVITest, OverlaysOriginScaleZoneAndLabel) {
    // Arrow heads: inside above 30 pixels, outside at 30 or less.
    const auto longues = TEtudeAVI::FlechesEchelle({10, 10}, {41, 10});
    // Two lines make each head: the first pair at the start, the second at the end. This scale is
    // 31 pixels long, so the heads reach 7 pixels inwards, to 17 and 34. The next one is exactly
    // 30 and they reach outwards, to 3 and 47.
    ASSERT_EQ(longues.size(), 4u);
    EXPECT_EQ(longues[0].p2(), QPointF(17, 17));
    EXPECT_EQ(longues[1].p2(), QPointF(17, 3));
    EXPECT_EQ(longues[2].p2(), QPointF(34, 17));
    EXPECT_EQ(longues[3].p2(), QPointF(34, 3));
    const auto courtes = TEtudeAVI::FlechesEchelle({10, 10}, {40, 10});
    EXPECT_EQ(courtes[0].p2(), QPointF(3, 3));
    EXPECT_EQ(courtes[2].p2(), QPointF(47, 3));
    Repere();
    etude->DetecteurMouvement().DefinirPoint1ZoneDetection(50, 60);
    etude->DetecteurMouvement().DefinirPoint2ZoneDetection(350, 260);
    std::string label;
    bool visible = false;
    etude->OnLabelEtalon = [&](bool v, const std::string& t) {
        visible = v;
        label = t;
    };
    QImage image(400, 320, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the picture's pixels are read.
        QPainter p(&image);
        etude->TraceTotal(p);
    }
    EXPECT_TRUE(visible);
    EXPECT_EQ(label, "Etalon : " + ValeurAvecUniteEnTexte(*edition.Get(), kMetre, false, 0.5));
    // Dotted cross: some pixels of the vertical line through x = 100 are red, others the light pen.
    int rouges = 0, clairs = 0;
    for (int y = 0; y < 320; ++y) {
        const QColor c = image.pixelColor(100, y);
        rouges += c == QColor(255, 0, 0);
        clairs += c == QColor(255, 185, 185);
    }
    EXPECT_GT(rouges, 50);
    EXPECT_GT(clairs, 50);
    EXPECT_EQ(image.pixelColor(200, 300), QColor(0, 0, 255)); // the scale in blue
    EXPECT_EQ(image.pixelColor(200, 60), QColor(128, 0, 128)); // the zone
    // While pointing the scale is not drawn and its label is hidden.
    etude->ModeSaisiePoint();
    // The picture is cleared again, otherwise the blue line of the first drawing would still be
    // there.
    image.fill(Qt::black);
    {
        QPainter p(&image);
        etude->TraceTotal(p);
    }
    EXPECT_FALSE(visible);
    EXPECT_EQ(image.pixelColor(200, 300), QColor(Qt::black));
}

TEST_F(EtudeAVITest, SavedBlockReadsBackOnTheSameVideoWithItsMarkers) {
    Repere();
    etude->SetAxeVersLeHaut(false);
    player.SetPosition(4);
    etude->ModeSaisiePoint();
    etude->ClickSurDCAPlayer(300, 100);
    etude->ClickSurDCAPlayer(250, 120);
    etude->StopModeSaisie();
    // The frame is copied from the player by hand before saving; two clicks from frame 4 make it
    // 6, where the second player must stand after reading.
    etude->PositionEnCours = static_cast<int32_t>(player.Position());
    const std::string texte = etude->GetDataXML("BLOC-AVIPARAMETRES");
    const std::vector<std::string> ordre = {
        "LongeurEtalon", "CourbeOK", "MvtRelatif", "XOrigine", "YOrigine", "X1Echelle", "X2Echelle", "Y1Echelle",
        "Y2Echelle", "IndexPremierPoint", "PositionEnCours", "AxeVersLaDroite", "AxeVersLeHaut", "CourbeX",
        "CourbeY", "CouleurOrigine", "CouleurZoneDetection", "CouleurPointExt", "CouleurPointInt",
        "CouleurPointEnCoursExt", "CouleurPointEnCoursInt", "CouleurEchelle", "MasqueOrigine", "MasqueEchelle",
        "MasqueZoneDetection", "MasquePoint", "EchellePoint1OK", "EchellePoint2OK", "OrigineOK", "ValeurZoom",
        "ModeRelatif", "RecupereMvtEnX", "RecupereMvtEnY", "RecupereMvtEnXY", "NomDuFichier", "ForceEchelleDroit",
        "TextDetecteurMouvement", "AfficherTousLesPoints"};
    // Each search starts where the previous tag was found, so a property saved too early fails
    // just like an absent one.
    size_t position = 0;
    for (const auto& nom : ordre) {
        std::string balise = "<" + nom + ">";
        for (auto& c : balise) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto p = texte.find(balise, position);
        ASSERT_NE(p, std::string::npos) << nom;
        position = p;
    }
    // A second player with no file shows that reading the block opens the video and moves to the
    // saved frame by itself.
    TPlayerVideo autre;
    autre.TailleControle(400, 320);
    TEtudeAVI relue;
    relue.Affecte_PlayerVideo(&autre);
    relue.SetDataXML("BLOC-AVIPARAMETRES", texte);
    EXPECT_EQ(relue.NomDuFichier(), clip);
    EXPECT_EQ(autre.FileName(), clip);
    EXPECT_EQ(autre.Position(), 6);
    EXPECT_FALSE(relue.AxeVersLeHaut());
    EXPECT_NEAR(relue.YReel(100), -0.25, 1e-12);
    EXPECT_EQ(relue.Marqueur(4), (std::pair<int, int>{300, 100}));
    EXPECT_EQ(relue.Marqueur(5), (std::pair<int, int>{250, 120}));
    EXPECT_EQ(relue.Marqueur(6).first, -1);
    // A video gone: the name is set aside, the study has none.
    std::filesystem::remove(clip);
    TPlayerVideo troisieme;
    TEtudeAVI sansVideo;
    sansVideo.Affecte_PlayerVideo(&troisieme);
    sansVideo.SetDataXML("BLOC-AVIPARAMETRES", texte);
    EXPECT_EQ(sansVideo.NomDuFichier(), "");
    EXPECT_EQ(sansVideo.NomFichierManquant(), clip);
    EXPECT_FALSE(troisieme.Open());
}

} // namespace
