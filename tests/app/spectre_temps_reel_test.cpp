// The real-time spectrum plotter drawn offscreen: the mapping of wavelengths and values to pixels,
// the colours of the spectrum and of its band, the peaks and the eye's weighting; and the window's
// refresh.
#include "app/instruments/fichespectretempsreel.h"
#include "app/instruments/traceur_str.h"
#include "app/widgets/couleurs.h"
#include "application_test.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Nm = 1e-9;

// The plotter at a fixed size with a spectrum set by the test (no instrument).
struct Traceur : TTraceur_STR {
    Traceur(int w = 1000, int h = 600) {
        AssureApplication();
        Taille(w, h, 40);
        fMesureActive = false;
        TraceFond();
    }
    // n points from debut nm by pas nm, each y(nm).
    template <class F> void Spectre(int n, double debut, double pas, F y) {
        ndata = n;
        for (int i = 0; i < n; ++i) {
            const double nm = debut + i * pas;
            fDataRelativeIrradianceX[static_cast<size_t>(i)] = nm * Nm;
            fDataRelativeIrradianceY[static_cast<size_t>(i)] = y(nm);
        }
    }
    uint32_t Pixel(int x, int y) const { return ImageSpectre().pixel(x, y) & 0xFFFFFFu; }
    uint32_t PixelBande(int x, int y) const { return ImageBande().pixel(x, y) & 0xFFFFFFu; }
};

uint32_t Rgb(TCouleur c) { return CouleurVersPixel(c); }

TEST(TraceurSTR, MappingPutsTheRangeOnItsPixels) {
    Traceur t(1000, 600);
    // Background: 350 to 800 nm over 50..W, 0..15647 over H-30..55.
    EXPECT_EQ(t.PixelX(350 * Nm), 50);
    EXPECT_EQ(t.PixelX(800 * Nm), 1000);
    EXPECT_EQ(t.PixelY(15647), 55);
    EXPECT_EQ(t.PixelY(0), 570);
    EXPECT_DOUBLE_EQ(t.Xa, 950 / (450 * Nm));
    EXPECT_DOUBLE_EQ(t.Ya, (85.0 - 600) / 15647);
    t.CalculCoeef(10, -10, 2, 1);
    EXPECT_EQ(t.PixelX(1), 50);
    EXPECT_EQ(t.PixelX(2), 1000);
    EXPECT_EQ(t.PixelX(1.5), 525);
    EXPECT_EQ(t.PixelY(10), 55);
    EXPECT_EQ(t.PixelY(-10), 570);
    EXPECT_EQ(t.PixelY(0), 313);
    EXPECT_NEAR(t.ValeurX(525), 1.5, 1e-12);
}

TEST(TraceurSTR, EyeSensitivityFollowsTheTable) {
    const auto& v = TableSensibiliteOeil();
    const struct {
        int nm;
        double valeur;
    } lignes[] = {{380, 0.000039}, {381, 0.000044}, {400, 0.000396}, {500, 0.323}, {507, 0.44558},
                  {555, 1.0},      {556, 0.999},    {600, 0.631},    {700, 0.004102}, {780, 0.000015}, {781, 0}};
    for (const auto& l : lignes) EXPECT_NEAR(v[static_cast<size_t>(l.nm - 380)], l.valeur, 1e-9) << l.nm;
    EXPECT_DOUBLE_EQ(SensibiliteOeilHumain(555 * Nm, 3.0), 3.0);
    EXPECT_NEAR(SensibiliteOeilHumain(780.5 * Nm, 2.0), 0.000015, 1e-12);
    EXPECT_DOUBLE_EQ(SensibiliteOeilHumain(379 * Nm, 5.0), 0);
    EXPECT_DOUBLE_EQ(SensibiliteOeilHumain(781 * Nm, 5.0), 0);
    EXPECT_NEAR(SensibiliteOeilHumain(506.5 * Nm, 1.0), (0.42644 + 0.44558) / 2, 1e-9);
}

TEST(TraceurSTR, ANarrowLineIsMarkedOnce) {
    std::vector<double> v(200, 5.0);
    for (int k = -3; k <= 3; ++k) v[100 + k] = 5 + 100.0 / (1 + k * k);
    std::array<bool, NbPointsSpectreMax> marques{};
    DetecterPics(v.data(), 0, 199, 10, marques);
    int n = 0;
    for (bool m : marques) n += m;
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(marques[100]);
    // Below the threshold, nothing.
    DetecterPics(v.data(), 0, 199, 150, marques);
    n = 0;
    for (bool m : marques) n += m;
    EXPECT_EQ(n, 0);
}

TEST(TraceurSTR, SpectrumColoursBandAndPeakMarks) {
    Traceur t;
    // A flat 300 with one line at 550 nm, 350..799 nm by 0.5 nm.
    t.Spectre(900, 350, 0.5, [](double nm) { return 300 + 9000 * std::exp(-std::pow((nm - 550) / 1.0, 2)); });
    // Before any spectrum the maximum is 0: threshold 10.
    EXPECT_DOUBLE_EQ(t.IrradianceMax, 0);
    t.TraceSpectrographie();
    EXPECT_DOUBLE_EQ(t.SeuilPics, 10);
    EXPECT_EQ(t.fIndexDebut, 0);
    EXPECT_EQ(t.fIndexFin, 899);
    EXPECT_NEAR(t.IrradianceMax, 9300, 1);
    ASSERT_TRUE(t.fPics[400]);
    int pics = 0;
    for (bool p : t.fPics) pics += p;
    EXPECT_EQ(pics, 1);
    // The next spectrum's threshold is a tenth of this maximum.
    t.TraceSpectrographie();
    EXPECT_NEAR(t.SeuilPics, 930, 0.1);
    // Columns under a visible wavelength take its colour from the value down to H - 25.
    const int x500 = t.PixelX(500 * Nm), y300 = t.PixelY(300);
    // The column is the colour of a point near 500 nm (neighbours share it).
    auto proche = [&t](uint32_t p) {
        for (size_t i = 298; i <= 302; ++i)
            if (p == Rgb(LongueurOndeVersCouleur(t.fDataRelativeIrradianceX[i]))) return true;
        return false;
    };
    EXPECT_TRUE(proche(t.Pixel(x500, y300 + 2)));
    EXPECT_TRUE(proche(t.Pixel(x500, 600 - 25)));
    EXPECT_FALSE(proche(t.Pixel(x500, y300 - 3)));
    // Outside 370-790 nm: a lime line, no column.
    const int x360 = t.PixelX(360 * Nm);
    EXPECT_EQ(t.Pixel(x360, y300), 0x00FF00u);
    EXPECT_EQ(t.Pixel(x360, y300 + 5), 0u);
    // The peak's yellow cross.
    const int xp = t.PixelX(550 * Nm), yp = t.PixelY(t.fDataRelativeIrradianceY[400]);
    EXPECT_EQ(t.Pixel(xp - 6, yp), 0xFFFF00u);
    EXPECT_EQ(t.Pixel(xp, yp - 6), 0xFFFF00u);
    // The band: the colour of the column's wavelength darkened to the value's share of the maximum.
    const int c = t.PixelX(500 * Nm);
    TCouleur attendue = LongueurOndeVersCouleur(t.ValeurX(c));
    AssombrirCouleur(attendue, static_cast<int>(std::lround(300 * 100 / t.IrradianceMax * 2.55 * 1.8)));
    EXPECT_EQ(t.PixelBande(c, 10), Rgb(attendue));
    EXPECT_EQ(t.PixelBande(t.PixelX(360 * Nm), 10), 0u);
}

TEST(TraceurSTR, DarkSpectrumDrawsNoBandAndShortSpectrumIsPlottedToItsEnd) {
    Traceur t;
    t.Spectre(200, 400, 1, [](double) { return 0.0; });
    t.TraceSpectrographie();
    EXPECT_DOUBLE_EQ(t.IrradianceMax, 0);
    for (int x = 0; x < t.Largeur(); x += 7) ASSERT_EQ(t.PixelBande(x, 5), 0u) << x;
    // No wavelength of 800 nm or more: plotted to the last point read.
    EXPECT_EQ(t.fIndexDebut, 0);
    EXPECT_EQ(t.fIndexFin, 199);
    // Values below 350 nm are left out of the range.
    t.Spectre(300, 300, 1, [](double) { return 100.0; });
    t.TraceSpectrographie();
    EXPECT_EQ(t.fIndexDebut, 50);
    EXPECT_EQ(t.fIndexFin, 299);
    // Nothing read at all.
    t.ndata = 0;
    t.TraceSpectrographie();
    EXPECT_GT(t.fIndexDebut, t.fIndexFin);
    EXPECT_DOUBLE_EQ(t.IrradianceMax, -1);
}

TEST(TraceurSTR, EyeWeightingChangesThePlottedValuesOnly) {
    Traceur t;
    t.Spectre(401, 380, 1, [](double) { return 1000.0; });
    t.SetSensbiliteOeilHumainActif(true);
    EXPECT_DOUBLE_EQ(t.fDataRelativeIrradianceY[175], 1000);
    EXPECT_NEAR(t.fDataRelativeIrradianceY_Oeil[175], 1000, 1e-9);
    EXPECT_NEAR(t.fDataRelativeIrradianceY_Oeil[220], 631, 1e-9);
    t.SetSensbiliteOeilHumainActif(false);
    EXPECT_DOUBLE_EQ(t.fDataRelativeIrradianceY_Oeil[220], 1000);
    // Sums per integration time.
    t.TempsIntegration(100);
    t.TraceSpectrographie();
    EXPECT_NEAR(t.CalculIntegrale, 401 * 1000.0 / 100, 1e-9);
    EXPECT_NEAR(t.Lux, t.CalculIntegrale / 187.5, 1e-9);
    t.EtalonnerLux(20);
    t.TraceSpectrographie();
    EXPECT_NEAR(t.Lux, 20, 1e-9);
}

TEST(FicheSpectreTempsReel, RefreshDuringDrawingIsSkippedAndFreezeEnablesTheExport) {
    AssureApplication();
    TFicheSpectreTempsReel f;
    EXPECT_FALSE(f.BoutonExporter->isEnabled());
    f.Rafraichir();
    EXPECT_EQ(f.Rafraichissements, 1);
    f.EnCours = true;
    f.Rafraichir();
    EXPECT_EQ(f.Rafraichissements, 1);
    EXPECT_EQ(f.RafraichissementsIgnores, 1);
    f.EnCours = false;
    f.BoutonGel->click();
    EXPECT_TRUE(f.BoutonExporter->isEnabled());
    EXPECT_FALSE(f.Traceur.fMesureActive);
    EXPECT_FALSE(f.Minuterie.isActive());
    f.BoutonGel->click();
    EXPECT_FALSE(f.BoutonExporter->isEnabled());
    EXPECT_TRUE(f.Traceur.fMesureActive);
}

} // namespace
