// The two cut plots of a 3-D curve, wired to the plotter's map as the spectral kinetics window
// wires them: cuts clamped to the map, the cut arrays against the map's column and row, their texts
// and colours, a drag in one plot moving the other cut, and the default graduations without a curve.
#include "app/graph/servicesgraphe.h"
#include "app/graph3d/traceur_c3d_coupe.h"
#include "tests/app/graph3d_environnement.h"

#include <cmath>

namespace {

constexpr int NX = 300, NY = 200;
double Lo(int j) {
    return 4e-7 + j * 1.5e-9;
}

class Coupes3DTest : public Environnement3D {
protected:
    void SetUp() override {
        Environnement3D::SetUp();
        hote = std::make_unique<THote3D>(NX, NY);
        spectre = new TImageFlicker(hote->fenetre.get());
        cinetique = new TImageFlicker(hote->fenetre.get());
        hote->fenetre->resize(900, 600);
        spectre->setGeometry(510, 0, 320, 220);
        cinetique->setGeometry(510, 240, 320, 200);
        QApplication::processEvents();
        spectre->Dimensionne();
        cinetique->Dimensionne();
        traceur = std::make_unique<TTraceur_C3D>();
        traceur->Unite_X = IDFUniteTemps3D;
        traceur->Unite_Y = IDFUniteLongueurOnde3D;
        traceur->Unite_Z = IDFUniteTransmission3D;
        traceur->Wavelength = true;
        hote->Lie(*traceur);
        coupe.ImageFlickerCoupeTCX = spectre;
        coupe.ImageFlickerCoupeTCY = cinetique;
        coupe.fTraceur_C3D = traceur.get();
        // As the window: a press or a left drag on the map takes the cuts there.
        traceur->fMem_Flicker_Spectrogramme_MouseMove = [this](int x, int y, bool gauche) {
            if (gauche) coupe.TraceLesCoupes(x, y);
        };
        traceur->fMem_Flicker_Spectrogramme_MouseDown = [this](int x, int y) { coupe.TraceLesCoupes(x, y); };
        coupe.CalculCoeefCoupe();
    }
    void TearDown() override {
        traceur.reset();
        hote.reset();
        Environnement3D::TearDown();
    }
    // Time i x 10 ms, wavelengths 400 to 698.5 nm, Z = i + 2 j.
    void AvecSurface() {
        courbe = CourbeSurface("K", NX, NY, 0, 0.01, 4e-7, 1.5e-9, [](int i, int j) { return i + 2.0 * j; });
        traceur->SetC3D(Surface(courbe).Get());
        coupe.CalculCoeefCoupe();
    }
    static uint32_t Rgb(TCouleur c) { return (RougeDe(c) << 16) | (VertDe(c) << 8) | BleuDe(c); }
    static int Compte(const QImage& i, const QRect& zone, uint32_t couleur) {
        int n = 0;
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                n += Pixel(i, x, y) == couleur;
        return n;
    }
    std::unique_ptr<THote3D> hote;
    TImageFlicker *spectre = nullptr, *cinetique = nullptr;
    std::unique_ptr<TTraceur_C3D> traceur;
    TTraceur_C3D_Coupe coupe;
    ComPtr<ICourbe2D> courbe;
};

// Without a curve: the default scales (330 to 800 nm, 0 to 300, Z 3 to 0), frames in the cut
// colours, the spectral band under the spectrum, graduations, and no cut.
TEST_F(Coupes3DTest, SansCourbeGraduationsParDefaut) {
    EXPECT_NEAR(coupe.TCX_Xa * 3.3e-7 + coupe.TCX_Xb, 45, 1e-9);
    EXPECT_NEAR(coupe.TCX_Xa * 8e-7 + coupe.TCX_Xb, 320, 1e-9);
    EXPECT_NEAR(coupe.TCX_Ya * 3 + coupe.TCX_Yb, 10, 1e-9);
    EXPECT_NEAR(coupe.TCX_Yb, 220 - 45, 1e-9);
    EXPECT_NEAR(coupe.TCY_Xb, 45, 1e-9);
    EXPECT_NEAR(coupe.TCY_Xa * 300 + coupe.TCY_Xb, 320, 1e-9);
    EXPECT_NEAR(coupe.TCY_Yb, 200 - 30, 1e-9);
    const QImage s = spectre->ImageEcran(), c = cinetique->ImageEcran();
    EXPECT_EQ(Pixel(s, 0, 100), Rgb(TTraceur_C3D::CouleurCoupeVerticale));
    EXPECT_EQ(Pixel(c, 0, 100), Rgb(TTraceur_C3D::CouleurCoupeHorizontale));
    for (int x : {60, 150, 250})
        EXPECT_EQ(Pixel(s, x, 220 - 25), Rgb(LongueurOndeVersCouleur((x - coupe.TCX_Xb) / coupe.TCX_Xa)))
            << x;
    EXPECT_GT(Compte(s, QRect(46, 1, 270, 170), 0x808080), 20);
    EXPECT_GT(Compte(c, QRect(46, 1, 270, 160), 0x808080), 20);
    // White graduation texts under the horizontal axes and left of the vertical ones.
    EXPECT_GT(Compte(c, QRect(46, 182, 270, 17), 0xFFFFFF), 20);
    EXPECT_GT(Compte(c, QRect(2, 2, 40, 160), 0xFFFFFF), 20);
    coupe.TraceLesCoupes(10, 10);
    EXPECT_EQ(coupe.Ptr_Mini_C2D_TCX(), nullptr);
    EXPECT_EQ(coupe.Ptr_Mini_C2D_TCY(), nullptr);
}

// The cuts through a map pixel are the map's column and row; their polylines, the other cut's line,
// the "T =" and "Lo =" texts and the square in the wavelength's colour.
TEST_F(Coupes3DTest, CoupesEgalesALaColonneEtALaLigneDeLaCarte) {
    AvecSurface();
    ComPtr<ICourbe3D> s = Surface(courbe);
    Souris(hote->carte, QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton);
    const TMini_C2D* tcx = coupe.Ptr_Mini_C2D_TCX();
    const TMini_C2D* tcy = coupe.Ptr_Mini_C2D_TCY();
    ASSERT_TRUE(tcx && tcy);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 1.0, 1e-12);
    EXPECT_NEAR(coupe.VCoupeY_Juste(), Lo(149), 1e-18);
    const TImage2D* image = nullptr;
    OleCheck(s->Get_Image2D(&image));
    ASSERT_EQ(tcx->X.size(), size_t(NY));
    ASSERT_EQ(tcy->X.size(), size_t(NX));
    for (int j = 0; j < NY; ++j) {
        double n = 0;
        OleCheck(s->ZNormalise(tcx->Y[size_t(j)], &n));
        ASSERT_NEAR(n, (*image)[100][size_t(NY - 1 - j)], 1e-12) << j;
        ASSERT_NEAR(tcx->X[size_t(j)], Lo(j), 1e-18);
    }
    for (int i = 0; i < NX; ++i) {
        double n = 0;
        OleCheck(s->ZNormalise(tcy->Y[size_t(i)], &n));
        ASSERT_NEAR(n, (*image)[size_t(i)][50], 1e-12) << i;
    }
    EXPECT_EQ(coupe.TexteTCX, "T = " + TexteValeur3D(IDFUniteTemps3D, 0, false, 1.0));
    EXPECT_EQ(coupe.TexteTCY, "Lo = " + TexteValeur3D(IDFUniteLongueurOnde3D, 0, false, Lo(149)));
    const QImage is = spectre->ImageEcran(), ic = cinetique->ImageEcran();
    const uint32_t vert = Rgb(TTraceur_C3D::CouleurCoupeVerticale),
                   rose = Rgb(TTraceur_C3D::CouleurCoupeHorizontale);
    // A point of each polyline, and the other cut's line.
    const int px = int(std::lround(coupe.TCX_Xa * Lo(60) + coupe.TCX_Xb));
    const int py = int(std::lround(coupe.TCX_Ya * (100 + 120.0) + coupe.TCX_Yb));
    EXPECT_EQ(Pixel(is, px, py), vert);
    const int lx = int(std::lround(coupe.TCX_Xb + coupe.TCX_Xa * Lo(149)));
    EXPECT_EQ(Pixel(is, lx, 100), rose);
    const int qx = int(std::lround(coupe.TCY_Xa * 2.0 + coupe.TCY_Xb));
    const int qy = int(std::lround(coupe.TCY_Ya * (200 + 298.0) + coupe.TCY_Yb));
    EXPECT_EQ(Pixel(ic, qx, qy), rose);
    EXPECT_EQ(Pixel(ic, int(std::lround(coupe.TCY_Xb + coupe.TCY_Xa * 1.0)), 120), vert);
    // The 8-pixel square in the wavelength's colour, near the top right.
    EXPECT_GE(Compte(ic, QRect(100, 12, 220, 11), Rgb(LongueurOndeVersCouleur(Lo(149)))), 64);
    // The map shows the cut lines at the pixel.
    EXPECT_EQ(traceur->Reticule_TCX(), 100);
    EXPECT_EQ(traceur->Reticule_TCY(), 50);
}

// A click outside the map takes the nearest edge; a click left of x 45 in a plot goes to the first
// grid value; a drag in one plot moves the other cut, the map's lines and the other plot.
TEST_F(Coupes3DTest, BordsEtDeplacementDansLesPlots) {
    AvecSurface();
    coupe.TraceLesCoupes(500, -20);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 2.99, 1e-12);
    EXPECT_NEAR(coupe.VCoupeY_Juste(), Lo(NY - 1), 1e-18);
    coupe.TraceLesCoupes(-5, 900);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 0, 1e-12);
    EXPECT_NEAR(coupe.VCoupeY_Juste(), Lo(0), 1e-18);
    // Spectrum plot: moves the wavelength cut; the time cut stays.
    coupe.TraceLesCoupes(120, 100);
    const double t = coupe.VCoupeX_Juste();
    const std::vector<double> avant = coupe.Ptr_Mini_C2D_TCY()->Y;
    const int x = int(std::lround(coupe.TCX_Xa * Lo(30) + coupe.TCX_Xb));
    coupe.DeplaceCoupeY(x);
    EXPECT_NEAR(coupe.VCoupeY_Juste(), Lo(30), 0.8e-9);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), t, 1e-12);
    EXPECT_NE(coupe.Ptr_Mini_C2D_TCY()->Y, avant);
    EXPECT_NEAR(traceur->Reticule_TCY(), NY - 1 - 30, 1);
    coupe.DeplaceCoupeY(10);
    EXPECT_NEAR(coupe.VCoupeY_Juste(), Lo(0), 1e-18);
    // Kinetics plot: moves the time cut.
    coupe.DeplaceCoupeX(int(std::lround(coupe.TCY_Xa * 2.5 + coupe.TCY_Xb)));
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 2.5, 0.006);
    EXPECT_NEAR(coupe.Ptr_Mini_C2D_TCX()->Y[0], std::lround(coupe.VCoupeX_Juste() / 0.01), 1e-9);
    coupe.DeplaceCoupeX(0);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 0, 1e-12);
    coupe.DeplaceCoupeX(5000);
    EXPECT_NEAR(coupe.VCoupeX_Juste(), 2.99, 1e-12);
}

} // namespace
