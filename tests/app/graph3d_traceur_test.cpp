// The 3-D plotter on offscreen surfaces: default scales and invitation without a curve, the colour
// map of a known surface against the palettes, axis strips and their ticks, the read-out following
// the mouse, the cut lines, and the map kept until the curve, its size or the colours change.
#include "app/graph/servicesgraphe.h"
#include "tests/app/graph3d_environnement.h"

#include <cmath>
#include <limits>

namespace {

class Traceur3DTest : public Environnement3D {
protected:
    void SetUp() override {
        Environnement3D::SetUp();
        hote = std::make_unique<THote3D>(300, 200);
        traceur = std::make_unique<TTraceur_C3D>();
        traceur->Legende_X = "Temps";
        traceur->Reticule_X = "Temps %s";
        traceur->Reticule_Y = "Fréquence %s";
        traceur->Reticule_Z = "Amplitude %s";
        traceur->Unite_X = IDFUniteTemps3D;
        traceur->Unite_Y = IDFUniteFrequence3D;
        traceur->Unite_Z = IDFUniteAmplitude3D;
        traceur->PrecisionX = 3;
        traceur->PrecisionY = 2;
        traceur->PrecisionZ = 2;
        traceur->Titre = "Spectrogramme / FFT 3D";
        hote->Lie(*traceur);
    }
    void TearDown() override {
        traceur.reset();
        hote.reset();
        Environnement3D::TearDown();
    }
    // A surface the size of the map (300 x 200): Z = i + 2 j, so the image is the grid itself.
    ComPtr<ICourbe3D> SurfaceCarte() {
        auto c = CourbeSurface("S", 300, 200, 0, 0.01, 100, 10, [](int i, int j) { return i + 2.0 * j; });
        return Surface(c);
    }
    static uint32_t Ecran(TImageFlicker* f, int x, int y) { return Pixel(f->ImageEcran(), x, y); }
    static uint32_t Rgb(TCouleur c) { return (RougeDe(c) << 16) | (VertDe(c) << 8) | BleuDe(c); }
    // Columns of the strip's row y holding white, within the ticks' range (7 from either end, away
    // from the arrow's head); the whole row with marge 0.
    static std::vector<int> Colonnes(TImageFlicker* f, int y, int marge = 7) {
        std::vector<int> r;
        const QImage i = f->ImageEcran();
        for (int x = marge; x < i.width() - marge; ++x)
            if (Pixel(i, x, y) == 0xFFFFFF) r.push_back(x);
        return r;
    }
    static std::vector<int> Lignes(TImageFlicker* f, int x, int marge = 7) {
        std::vector<int> r;
        const QImage i = f->ImageEcran();
        for (int y = marge; y < i.height() - marge; ++y)
            if (Pixel(i, x, y) == 0xFFFFFF) r.push_back(y);
        return r;
    }
    std::unique_ptr<THote3D> hote;
    std::unique_ptr<TTraceur_C3D> traceur;
};

// Without a curve: X 0 to 300, Y 800 nm at the top to 330 nm at the bottom, Z 0 to 3; a black map
// with the invitation in white at its centre; the texts put into the labels.
TEST_F(Traceur3DTest, SansCourbeEchellesParDefautEtInvitation) {
    EXPECT_FALSE(traceur->AvecDonnees());
    EXPECT_DOUBLE_EQ(traceur->PixelVersValeur(false, 0), 0);
    EXPECT_DOUBLE_EQ(traceur->PixelVersValeur(false, 300), 300);
    EXPECT_NEAR(traceur->PixelVersValeur(true, 0), 8e-7, 1e-15);
    EXPECT_NEAR(traceur->PixelVersValeur(true, 200), 3.3e-7, 1e-15);
    EXPECT_EQ(traceur->ValeurVersPixel(true, 5.65e-7), 100);
    EXPECT_DOUBLE_EQ(traceur->ValeurDeNormalise(0), 0);
    EXPECT_DOUBLE_EQ(traceur->ValeurDeNormalise(1), 3);
    EXPECT_DOUBLE_EQ(traceur->NormaliseDeValeur(1.5), 0.5);
    const QImage carte = hote->carte->ImageEcran();
    EXPECT_EQ(Pixel(carte, 2, 2), 0u);
    EXPECT_EQ(Pixel(carte, 297, 197), 0u);
    int blancs = 0, horsCentre = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (Pixel(carte, x, y) == 0xFFFFFF) {
                ++blancs;
                if (y < 80 || y > 120) ++horsCentre;
            }
    EXPECT_GT(blancs, 50);
    EXPECT_EQ(horsCentre, 0);
    EXPECT_EQ(hote->titre->text(), "Spectrogramme / FFT 3D");
    EXPECT_EQ(hote->legendeX->text(), "Temps");
    // No curve: the read-out stays off.
    Souris(hote->carte, QEvent::MouseMove, {50, 50});
    EXPECT_TRUE(hote->reticuleX->isHidden());
    // No curve: no cut line either.
    traceur->ReticuleCoupe(40, 40);
    EXPECT_EQ(traceur->Reticule_TCX(), -1);
}

// The map of a surface of the map's size: each pixel is the colour of its normalised Z (row 0 the
// last Y), on the spectrum, gradient and palette scales; the spectrum's ends are the table's ends.
TEST_F(Traceur3DTest, CarteAuxCouleursDeZNormalise) {
    const auto s = SurfaceCarte();
    traceur->SetC3D(s.Get());
    ASSERT_TRUE(traceur->AvecDonnees());
    const double zmax = 299 + 2 * 199.0;
    struct Cas {
        TCouleurRepresentation mode;
        TNomVariationCouleurRepresentation palette;
    } cas[] = {
        {CR_Spectre, NV_BlancBleuNoirMultiple}, {CR_Degrade, NV_BlancBleuNoir}, {CR_Variation, NV_Moche1}};
    for (const Cas& c : cas) {
        traceur->CouleurRepresentation = c.mode;
        traceur->NomVariationCouleurRepresentation = c.palette;
        traceur->Trace(false);
        const QImage carte = hote->carte->ImageEcran();
        for (const auto& [i, j] : {std::pair{0, 0}, {299, 199}, {150, 20}, {7, 180}, {299, 0}}) {
            const double z = (i + 2.0 * j) / zmax;
            EXPECT_EQ(Pixel(carte, i, 199 - j),
                      Rgb(CouleurEchelle(c.mode, traceur->Degrade_C1, traceur->Degrade_C2, z, c.palette)))
                << c.mode << " " << i << "," << j;
        }
    }
    // Spectrum: the largest Z takes the table's first colour, the smallest its last.
    traceur->CouleurRepresentation = CR_Spectre;
    traceur->Trace(false);
    const QImage carte = hote->carte->ImageEcran();
    EXPECT_EQ(Pixel(carte, 299, 0), Rgb(EchelleCouleurs()[0]));
    EXPECT_EQ(Pixel(carte, 0, 199), Rgb(EchelleCouleurs()[255]));
    // Gradient: the first colour (white) at the largest Z, the second (black) at the smallest.
    traceur->CouleurRepresentation = CR_Degrade;
    traceur->Trace(false);
    EXPECT_EQ(Ecran(hote->carte, 0, 199), 0x000000u);
    EXPECT_EQ(Ecran(hote->carte, 299, 0), 0xFFFFFFu);
    // Conversions through the curve's scales.
    EXPECT_NEAR(traceur->PixelVersValeur(false, 100), 1.0, 1e-12);
    EXPECT_NEAR(traceur->PixelVersValeur(true, 0), 100 + 199 * 10, 1e-9);
    EXPECT_EQ(traceur->ValeurVersPixel(true, 100), 199);
    EXPECT_NEAR(traceur->ValeurDeNormalise(1), zmax, 1e-9);
    EXPECT_NEAR(traceur->NormaliseDeValeur(zmax / 2), 0.5, 1e-12);
}

// A larger map than the grid interpolates; a NaN of the grid goes into the image without a fault.
TEST_F(Traceur3DTest, CarteInterpoleeEtNaN) {
    auto c =
        CourbeSurface("S", 3, 2, 0, 1, 0, 1, [](int i, int j) { return i == 1 && j == 1 ? NAN : i + j; });
    traceur->SetC3D(Surface(c).Get());
    const TImage2D* image = nullptr;
    OleCheck(Surface(c)->Get_Image2D(&image));
    ASSERT_EQ(image->size(), 300u);
    ASSERT_EQ((*image)[0].size(), 200u);
    EXPECT_TRUE(std::isnan((*image)[200][0]));
    EXPECT_EQ(Ecran(hote->carte, 200, 0), Rgb(traceur->CouleurDe(NAN)));
    EXPECT_EQ(Ecran(hote->carte, 0, 199), Rgb(traceur->CouleurDe(0)));
}

// Strips: the X arrow along y 20 with ticks every 75 pixels or so at rounded values; the Y arrow
// at width - 20 with its ticks; the Z scale's colours between columns 20 and 40 and its labels at
// x 48; the corner's two lines.
TEST_F(Traceur3DTest, BandesDesAxes) {
    // X: 0..300 over 300 pixels, 4 intervals: ticks at the rounded step's multiples.
    const double pas = AuQuart3D(75, 2);
    std::vector<int> attendus;
    for (int k = 1; k * pas < 300; ++k)
        if (const int p = static_cast<int>(std::lround(k * pas)); p >= 7 && p <= 293) attendus.push_back(p);
    EXPECT_FALSE(attendus.empty());
    EXPECT_EQ(Colonnes(hote->axeX, 16), attendus);
    EXPECT_EQ(Ecran(hote->axeX, 150, 20), 0xFFFFFFu);
    EXPECT_EQ(Ecran(hote->axeX, 150, 5), 0u);
    // Labels below the ticks.
    const QImage ix = hote->axeX->ImageEcran();
    int blancs = 0;
    for (int y = 30; y < 41; ++y)
        for (int x = attendus[0] - 10; x <= attendus[0] + 10; ++x)
            blancs += Pixel(ix, x, y) == 0xFFFFFF;
    EXPECT_GT(blancs, 5);
    // Y: 800 nm at the top, 6 intervals; the ticks at width - 25 .. width - 15 (column 75).
    const std::vector<int> ticksY = Lignes(hote->axeY, 74);
    ASSERT_GE(ticksY.size(), 3u);
    const double pasY = AuQuart3D((3.3e-7 - 8e-7) / 6, 2);
    const double debut = pasY * std::nearbyint(8e-7 / pasY);
    EXPECT_EQ(ticksY[0], traceur->ValeurVersPixel(true, debut + pasY));
    EXPECT_EQ(ticksY[1], traceur->ValeurVersPixel(true, debut + 2 * pasY));
    EXPECT_EQ(Lignes(hote->axeY, 77, 0).size(), 200u);
    // Without wavelengths the band columns stay black.
    EXPECT_EQ(Ecran(hote->axeY, 62, 100), 0u);
    traceur->Wavelength = true;
    traceur->TraceAxeY();
    for (int r : {0, 50, 100, 150, 199})
        EXPECT_EQ(Ecran(hote->axeY, 62, r), Rgb(LongueurOndeVersCouleur(traceur->PixelVersValeur(true, r))))
            << r;
    // Z: the scale's colours top (position 1) to bottom (position 0), black beside.
    EXPECT_EQ(Ecran(hote->axeZ, 30, 0), Rgb(traceur->CouleurDe(1)));
    EXPECT_EQ(Ecran(hote->axeZ, 30, 199), Rgb(traceur->CouleurDe(0)));
    EXPECT_EQ(Ecran(hote->axeZ, 10, 100), 0u);
    const QImage iz = hote->axeZ->ImageEcran();
    int texteZ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 48; x < 105; ++x)
            texteZ += Pixel(iz, x, y) == 0xFFFFFF;
    EXPECT_GT(texteZ, 20);
    // Corner.
    EXPECT_EQ(Ecran(hote->coin, 10, 20), 0xFFFFFFu);
    EXPECT_EQ(Ecran(hote->coin, 77, 5), 0xFFFFFFu);
    EXPECT_EQ(Ecran(hote->coin, 10, 5), 0u);
}

// Strips shorter than one interval draw their arrow and no tick.
TEST_F(Traceur3DTest, BandesTropPetitesSansGraduation) {
    THote3D petit(60, 25);
    TTraceur_C3D t;
    petit.Lie(t);
    EXPECT_TRUE(Colonnes(petit.axeX, 16).empty());
    EXPECT_TRUE(Lignes(petit.axeY, 74).empty());
    EXPECT_EQ(Lignes(petit.axeY, 77, 0).size(), 25u);
    const QImage iz = petit.axeZ->ImageEcran();
    for (int y = 0; y < 25; ++y)
        for (int x = 45; x < 105; ++x)
            ASSERT_EQ(Pixel(iz, x, y), 0u);
}

// The read-out: a move over the map shows the three labels with the values under the mouse and
// marks them on the strips; leaving the map hides them.
TEST_F(Traceur3DTest, ReticuleSuitLaSouris) {
    const auto s = SurfaceCarte();
    traceur->SetC3D(s.Get());
    Souris(hote->carte, QEvent::MouseMove, {100, 199});
    EXPECT_TRUE(traceur->ReticuleOn());
    EXPECT_FALSE(hote->reticuleX->isHidden());
    EXPECT_FALSE(hote->reticuleZ->isHidden());
    EXPECT_EQ(hote->reticuleX->text().toStdString(),
              "Temps " + TexteValeur3D(IDFUniteTemps3D, 3, false, 1.0));
    EXPECT_EQ(hote->reticuleY->text().toStdString(),
              "Fréquence " + TexteValeur3D(IDFUniteFrequence3D, 2, false, 100.0));
    EXPECT_EQ(hote->reticuleZ->text().toStdString(),
              "Amplitude " + TexteValeur3D(IDFUniteAmplitude3D, 2, true, 100.0));
    EXPECT_NE(hote->reticuleX->text().indexOf(" s"), -1);
    const uint32_t marque = Rgb(TTraceur_C3D::CouleurReticule);
    EXPECT_EQ(Ecran(hote->axeX, 100, 12), marque);
    EXPECT_EQ(Ecran(hote->axeY, 80, 199), marque);
    // Moved on: the former mark is wiped.
    Souris(hote->carte, QEvent::MouseMove, {200, 50});
    EXPECT_EQ(Ecran(hote->axeX, 200, 12), marque);
    EXPECT_NE(Ecran(hote->axeX, 100, 12), marque);
    // Outside the map: off.
    traceur->Reticule(300, 50);
    EXPECT_TRUE(hote->reticuleX->isHidden());
    Souris(hote->carte, QEvent::MouseMove, {20, 20});
    EXPECT_FALSE(hote->reticuleY->isHidden());
    QEvent sortie(QEvent::Leave);
    QApplication::sendEvent(hote->carte, &sortie);
    for (QLabel* l : {hote->reticuleX, hote->reticuleY, hote->reticuleZ})
        EXPECT_TRUE(l->isHidden());
    EXPECT_NE(Ecran(hote->axeX, 20, 12), marque);
}

// Cut lines: a press or a left drag on the map moves them (horizontal pink, vertical green); a
// negative coordinate draws none; inactive, nothing moves; the window's own handlers run after.
TEST_F(Traceur3DTest, LignesDeCoupe) {
    const auto s = SurfaceCarte();
    traceur->SetC3D(s.Get());
    std::vector<std::pair<int, int>> vus;
    traceur->fMem_Flicker_Spectrogramme_MouseDown = [&](int x, int y) { vus.emplace_back(x, y); };
    Souris(hote->carte, QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(traceur->Reticule_TCX(), 30);
    EXPECT_EQ(traceur->Reticule_TCY(), 40);
    ASSERT_EQ(vus.size(), 1u);
    const uint32_t rose = Rgb(TTraceur_C3D::CouleurCoupeHorizontale),
                   vert = Rgb(TTraceur_C3D::CouleurCoupeVerticale);
    EXPECT_EQ(Ecran(hote->carte, 200, 40), rose);
    EXPECT_EQ(Ecran(hote->carte, 30, 150), vert);
    // A drag with the left button moves them; a bare move does not.
    Souris(hote->carte, QEvent::MouseMove, {80, 60}, Qt::LeftButton);
    EXPECT_EQ(traceur->Reticule_TCX(), 80);
    Souris(hote->carte, QEvent::MouseMove, {90, 70});
    EXPECT_EQ(traceur->Reticule_TCX(), 80);
    EXPECT_EQ(Ecran(hote->carte, 200, 60), rose);
    EXPECT_NE(Ecran(hote->carte, 200, 40), rose);
    // Kept over a new drawing of the map.
    traceur->Trace(false);
    EXPECT_EQ(Ecran(hote->carte, 80, 10), vert);
    traceur->ReticuleCoupe(-1, 60);
    EXPECT_NE(Ecran(hote->carte, 200, 60), rose);
    traceur->ReticuleCoupe(50, 50);
    traceur->ReticuleCoupeOff();
    EXPECT_EQ(traceur->Reticule_TCX(), -1);
    EXPECT_NE(Ecran(hote->carte, 200, 50), rose);
    traceur->ReticuleActif = false;
    traceur->ReticuleCoupe(10, 10);
    EXPECT_EQ(traceur->Reticule_TCX(), -1);
}

// The colour map is filled again only when the curve's image, the map's size or the colours
// change; a palette change recolours it.
TEST_F(Traceur3DTest, CarteRefaiteSeulementAuBesoin) {
    const auto s = SurfaceCarte();
    traceur->CouleurRepresentation = CR_Variation;
    traceur->SetC3D(s.Get());
    const int n = traceur->NombreRemplissages();
    traceur->Trace(false);
    traceur->TraceSpectrogramme(false);
    EXPECT_EQ(traceur->NombreRemplissages(), n);
    const uint32_t avant = Ecran(hote->carte, 150, 100);
    traceur->NomVariationCouleurRepresentation = NV_BlancNoirMultiple;
    traceur->Trace(false);
    EXPECT_EQ(traceur->NombreRemplissages(), n + 1);
    EXPECT_NE(Ecran(hote->carte, 150, 100), avant);
    traceur->Trace(true);
    EXPECT_EQ(traceur->NombreRemplissages(), n + 2);
    hote->carte->resize(250, 200);
    traceur->Trace(true);
    EXPECT_EQ(traceur->NombreRemplissages(), n + 3);
    // Without a curve again: the invitation.
    traceur->SetC3D(nullptr);
    EXPECT_EQ(Ecran(hote->carte, 5, 5), 0u);
}

} // namespace
