// The OpenGL surface panel: its camera arithmetic (spherical coordinates, drags, zooms), the cells'
// diagonals, the back walls and cut frames it draws; offscreen, the text shown without OpenGL; and in
// a child run on a virtual display of its own with Mesa's software renderer, the frames themselves.
#include "app/graph3d/graph3d.h"
#include "tests/app/graph3d_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <numbers>
#include <set>

namespace {

using std::numbers::pi;

double Ecart(double a, double b) {
    return std::remainder(a - b, 2 * pi);
}

class Graph3DTest : public Environnement3D {
protected:
    // A 3 x 4 surface: X 0..2, Y 10..13, Z = i + j.
    ComPtr<ICourbe3D> Petite(int nx = 3, int ny = 4) {
        auto c = CourbeSurface("G" + std::to_string(++numero), nx, ny, 0, 1, 10, 1,
                               [](int i, int j) { return double(i + j); });
        courbe = c;
        return Surface(c);
    }
    ComPtr<ICourbe2D> courbe;
    int numero = 0;
    // The panel's frame once its view has drawn one (null when it never does).
    static QImage Rendu(TGraph3D& g) {
        QImage i;
        for (int k = 0; k < 200 && i.isNull(); ++k) {
            QApplication::processEvents();
            i = g.Image();
        }
        return i;
    }
};

// Spherical coordinates both ways; the origin leaves the outputs as they were; y = 0 gives +-pi/2.
TEST_F(Graph3DTest, CoordonneesSpheriques) {
    struct Cas {
        double x, y, z;
    } cas[] = {{2, -2, 1}, {0.5, 3, -2}, {-1, -1, 0.1}, {0, 2, 0}};
    for (const Cas& c : cas) {
        double r = 0, phi = 0, theta = 0, x = 0, y = 0, z = 0;
        CartesienVersSpherique(c.x, c.y, c.z, r, phi, theta);
        EXPECT_NEAR(r, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 1e-12);
        SpheriqueVersCartesien(r, phi, theta, x, y, z);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        EXPECT_NEAR(z, c.z, 1e-12);
    }
    double r = 7, phi = 8, theta = 9;
    CartesienVersSpherique(0, 0, 0, r, phi, theta);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(phi, 8);
    EXPECT_EQ(theta, 9);
    CartesienVersSpherique(2, 0, 1, r, phi, theta);
    EXPECT_DOUBLE_EQ(phi, pi / 2);
    CartesienVersSpherique(0, 0, 1, r, phi, theta);
    EXPECT_DOUBLE_EQ(phi, -pi / 2);
    CartesienVersSpherique(-3, 0, 1, r, phi, theta);
    EXPECT_DOUBLE_EQ(phi, -pi / 2);
}

// A drag right across the panel adds 2 rad of azimuth; up or down the polar angle stays in
// [0.1, 3.1]; the distance never changes; zooming in stops at 1, zooming out has no bound.
TEST_F(Graph3DTest, RotationEtZoom) {
    TGraph3D g;
    g.resize(400, 300);
    EXPECT_NEAR(g.Distance(), 3, 1e-6);
    const double phi0 = g.Azimut(), theta0 = g.Polaire();
    Souris(&g, QEvent::MouseButtonPress, {0, 150}, Qt::LeftButton, Qt::LeftButton);
    Souris(&g, QEvent::MouseMove, {200, 150}, Qt::LeftButton);
    EXPECT_NEAR(Ecart(g.Azimut(), phi0 + 1), 0, 1e-5);
    // Each move starts again from the eye at the press.
    Souris(&g, QEvent::MouseMove, {400, 150}, Qt::LeftButton);
    EXPECT_NEAR(Ecart(g.Azimut(), phi0 + 2), 0, 1e-5);
    EXPECT_NEAR(g.Polaire(), theta0, 1e-5);
    Souris(&g, QEvent::MouseMove, {400, -3000}, Qt::LeftButton);
    EXPECT_NEAR(g.Polaire(), 3.1, 1e-5);
    Souris(&g, QEvent::MouseMove, {400, 3000}, Qt::LeftButton);
    EXPECT_NEAR(g.Polaire(), 0.1, 1e-5);
    EXPECT_NEAR(g.Distance(), 3, 1e-5);
    Souris(&g, QEvent::MouseButtonRelease, {400, 3000}, Qt::NoButton, Qt::LeftButton);
    const double phi1 = g.Azimut();
    Souris(&g, QEvent::MouseMove, {0, 0});
    EXPECT_NEAR(g.Azimut(), phi1, 1e-9);
    // The rotation routine itself.
    g.Rotate(0.5f, -10);
    EXPECT_NEAR(Ecart(g.Azimut(), phi1 + 0.5), 0, 1e-5);
    EXPECT_NEAR(g.Polaire(), 0.1, 1e-5);
    g.ZoomIn();
    EXPECT_NEAR(g.Distance(), 2, 1e-5);
    g.ZoomIn();
    EXPECT_NEAR(g.Distance(), 1, 1e-5);
    g.ZoomIn();
    EXPECT_NEAR(g.Distance(), 1, 1e-5);
    EXPECT_NEAR(Ecart(g.Azimut(), phi1 + 0.5), 0, 1e-5);
    g.ZoomOut();
    g.ZoomOut();
    g.ZoomOut();
    EXPECT_NEAR(g.Distance(), 4, 1e-5);
    // A double click is handed to the window.
    int doubles = 0;
    g.OnDoubleClic = [&] { ++doubles; };
    Souris(&g, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
}

// Each cell is cut along the diagonal through its first highest corner.
TEST_F(Graph3DTest, DiagonaleDesCellules) {
    const std::array<int, 6> parAutre = {0, 1, 2, 1, 2, 3}, parPremiere = {0, 1, 3, 0, 2, 3};
    struct Cas {
        float z00, z10, z01, z11;
        std::array<int, 6> attendu;
    } cas[] = {{1, 0, 0, 0, parPremiere}, {0, 1, 0, 0, parAutre},    {0, 0, 1, 0, parAutre},
               {0, 0, 0, 1, parPremiere}, {1, 1, 0, 0, parPremiere}, {0, 1, 1, 0, parAutre},
               {0, 0, 1, 1, parAutre},    {0, 0, 0, 0, parPremiere}};
    for (const Cas& c : cas)
        EXPECT_EQ(TGraph3D::TrianglesCellule(c.z00, c.z10, c.z01, c.z11), c.attendu)
            << c.z00 << c.z10 << c.z01 << c.z11;
}

// The loaded surface: values scaled into -0.5..0.5, two triangles per cell coloured by their Z, none
// with fewer than two values on an axis; the walls behind the box follow the azimuth; the cut frames
// only with both positions; the band only for wavelengths.
TEST_F(Graph3DTest, SommetsDessines) {
    TGraph3D g;
    g.CalculGrille(Petite().Get());
    ASSERT_EQ(g.NbX(), 3);
    ASSERT_EQ(g.NbY(), 4);
    EXPECT_FLOAT_EQ(g.TempXs().front(), -0.5f);
    EXPECT_FLOAT_EQ(g.TempXs().back(), 0.5f);
    EXPECT_FLOAT_EQ(g.TempYs()[1], -0.5f + 1.0f / 3);
    EXPECT_FLOAT_EQ(g.TempZs()[2][3], 0.5f);
    EXPECT_FLOAT_EQ(g.TempZs()[0][0], -0.5f);
    WordBool lecture = WB_TRUE;
    OleCheck(Surface(courbe)->Get_ReadMode3D(&lecture));
    EXPECT_EQ(lecture, WB_FALSE);
    const std::vector<TSommet3D> s = g.SommetsSurface();
    ASSERT_EQ(s.size(), 2u * 3u * 6u);
    for (const TSommet3D& v : s) {
        const TCouleur c = CouleurEchelle(CR_Spectre, 0, 0xFFFFFF, v.z + 0.5, NV_BlancBleuNoir);
        EXPECT_NEAR(v.r, RougeDe(c) / 255.0f, 1e-6);
        EXPECT_NEAR(v.b, BleuDe(c) / 255.0f, 1e-6);
    }
    g.WireFrame = true;
    EXPECT_EQ(g.SommetsSurface().size(), 2u * 3u * 12u);
    g.WireFrame = false;
    for (const auto& [nx, ny] : {std::pair{1, 4}, {3, 1}}) {
        g.CalculGrille(Petite(nx, ny).Get());
        EXPECT_TRUE(g.SommetsSurface().empty()) << nx << "x" << ny;
        EXPECT_EQ(g.SommetsLignes().size(), 9u * 6u * 2u);
    }
    g.CalculGrille(nullptr);
    EXPECT_EQ(g.NbX(), 0);

    // Walls: x = -0.6 for 0 <= phi <= pi, else 0.6; y = 0.6 beyond +-pi/2, else -0.6.
    EXPECT_EQ(TGraph3D::MurX(3 * pi / 4), -0.6f);
    EXPECT_EQ(TGraph3D::MurX(-0.1), 0.6f);
    EXPECT_EQ(TGraph3D::MurY(3 * pi / 4), 0.6f);
    EXPECT_EQ(TGraph3D::MurY(0.2), -0.6f);
    EXPECT_EQ(TGraph3D::MurY(-2), 0.6f);
    auto murs = [&g] {
        // Lines along y above the floor are the x wall's.
        std::set<float> xs;
        const std::vector<TSommet3D> l = g.SommetsLignes();
        for (size_t k = 0; k + 1 < l.size(); k += 2)
            if (l[k].y != l[k + 1].y && l[k].z == l[k + 1].z && l[k].z > -0.59f) xs.insert(l[k].x);
        return xs;
    };
    EXPECT_EQ(murs(), std::set<float>{-0.6f});
    g.Rotate(static_cast<float>(pi), 0);
    EXPECT_EQ(murs(), std::set<float>{0.6f});

    // Cut frames: 8 more lines with both positions, in the cut colours; none with a NaN.
    g.CalculGrille(Petite().Get());
    const size_t base = g.SommetsLignes().size();
    g.VCoupeX = 0.25;
    EXPECT_EQ(g.SommetsLignes().size(), base);
    g.VCoupeY = 2;
    const std::vector<TSommet3D> l = g.SommetsLignes();
    ASSERT_EQ(l.size(), base + 16);
    EXPECT_FLOAT_EQ(l[base].x, -0.25f);
    EXPECT_FLOAT_EQ(l[base + 1].y, 0.55f);
    EXPECT_FLOAT_EQ(l[base + 2].y, 0.5f);
    EXPECT_NEAR(l[base].g, 1.0f, 1e-6);
    EXPECT_NEAR(l[base].r, 125 / 255.0f, 1e-6);
    EXPECT_NEAR(l[base + 3].r, 1.0f, 1e-6);
    EXPECT_NEAR(l[base + 3].g, 164 / 255.0f, 1e-6);
    // Band: two triangles between neighbouring wavelengths, just outside the box.
    EXPECT_TRUE(g.SommetsBande().empty());
    g.Wavelength = true;
    EXPECT_EQ(g.SommetsBande().size(), 3u * 6u);
    g.Axis = false;
    EXPECT_TRUE(g.SommetsBande().empty());
    EXPECT_EQ(g.SommetsLignes().size(), 16u);
}

// Offscreen there is no OpenGL: activated, the panel says so instead of failing.
TEST_F(Graph3DTest, SansOpenGLUnTexte) {
    if (TGraph3D::OpenGLDisponible()) GTEST_SKIP() << "OpenGL disponible ici";
    TGraph3D g;
    g.resize(200, 150);
    g.show();
    g.SetActive(true);
    ASSERT_NE(g.Message(), nullptr);
    EXPECT_EQ(g.Vue(), nullptr);
    EXPECT_FALSE(g.Message()->isHidden());
    EXPECT_NE(g.Message()->text().indexOf("OpenGL"), -1);
    EXPECT_TRUE(g.Image().isNull());
    TDossierTemporaire d;
    EXPECT_FALSE(g.SaveBitmap(QString::fromStdString(d / "vue.bmp")));
    g.Render();
}

// Frames drawn by Mesa on a virtual display, in a child run of these tests (Graph3DRendu).
TEST(Graph3DXvfb, RenduParMesa) {
    if (std::getenv("PIROX_RENDU_GL")) GTEST_SKIP() << "déjà dans la sous-exécution";
    if (!TAffichageVirtuel::Installe()) GTEST_SKIP() << "Xvfb absent";
    TAffichageVirtuel affichage("1280x1024x24", TAffichageVirtuel::GL::Avec);
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();
    TDossierTemporaire dossier;
    TProcessusTest enfant("/proc/self/exe", {"--gtest_filter=Graph3DRendu.*"},
                          {{"DISPLAY", affichage.Display()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"PIROX_RENDU_GL", "1"},
                           {"HOME", dossier.Chemin()},
                           {"XDG_RUNTIME_DIR", dossier.Chemin()}});
    ASSERT_TRUE(enfant.Lance());
    const int code = enfant.Attend(TProcessusTest::Duree(300000));
    const std::string sortie = enfant.Sortie();
    EXPECT_EQ(code, 0) << sortie;
    EXPECT_NE(sortie.find("[  PASSED  ] 2 tests"), std::string::npos) << sortie;
    EXPECT_EQ(sortie.find("SKIPPED"), std::string::npos) << sortie;
}

class Graph3DRendu : public Graph3DTest {
protected:
    void SetUp() override {
        if (!std::getenv("PIROX_RENDU_GL")) GTEST_SKIP() << "rendu sous Xvfb seulement (Graph3DXvfb)";
        // Mesa's GLX library keeps its configurations in its own data until the end: kept loaded
        // after Qt lets it go, those blocks stay reachable for the leak check.
        static void* const glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(glx, nullptr) << dlerror();
        Graph3DTest::SetUp();
    }
    // Pixels of the image other than the background.
    static int Autres(const QImage& i, QRgb fond, const QRect& zone) {
        int n = 0;
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                n += (i.pixel(x, y) & 0xFFFFFF) != (fond & 0xFFFFFF);
        return n;
    }
};

// The background colour, the box alone for fewer than two values, a surface at the centre; the
// buffers filled again only for a new surface or new sides; the saved picture trimmed by 5 pixels.
TEST_F(Graph3DRendu, FondBoiteEtSurface) {
    ASSERT_TRUE(TGraph3D::OpenGLDisponible());
    TGraph3D g;
    g.resize(240, 200);
    g.ColorBackground = RGBCouleur(20, 40, 60);
    g.Axis = false;
    g.show();
    g.SetActive(true);
    ASSERT_NE(g.Vue(), nullptr);
    const QRgb fond = qRgb(20, 40, 60);
    QImage i = Rendu(g);
    ASSERT_FALSE(i.isNull());
    EXPECT_EQ(i.pixel(3, 3) & 0xFFFFFF, fond & 0xFFFFFF);
    EXPECT_EQ(Autres(i, fond, i.rect()), 0);
    // Fewer than two values: the box only.
    g.Axis = true;
    g.CalculGrille(Petite(1, 4).Get());
    i = g.Image();
    const int boite = Autres(i, fond, i.rect());
    EXPECT_GT(boite, 100);
    g.Axis = false;
    i = g.Image();
    EXPECT_EQ(Autres(i, fond, i.rect()), 0);
    // A small surface covers the centre.
    g.CalculGrille(Petite(6, 6).Get());
    i = g.Image();
    EXPECT_GT(Autres(i, fond, QRect(100, 80, 40, 40)), 800);
    const int surfaces = g.NombreChargementsSurface(), lignes = g.NombreChargementsLignes();
    g.Image();
    g.Rotate(0.01f, 0);
    g.Image();
    EXPECT_EQ(g.NombreChargementsSurface(), surfaces);
    EXPECT_EQ(g.NombreChargementsLignes(), lignes);
    g.Rotate(static_cast<float>(pi), 0);
    g.Image();
    EXPECT_EQ(g.NombreChargementsSurface(), surfaces);
    EXPECT_EQ(g.NombreChargementsLignes(), lignes + 1);
    TDossierTemporaire d;
    const QString fichier = QString::fromStdString(d / "vue.bmp");
    ASSERT_TRUE(g.SaveBitmap(fichier));
    const QImage lue(fichier);
    EXPECT_EQ(lue.size(), QSize(i.width() - 5, i.height() - 5));
}

// Zooming changes only the matrices: the surface grows on the picture.
TEST_F(Graph3DRendu, ZoomAgranditLaSurface) {
    TGraph3D g;
    g.resize(240, 200);
    g.Axis = false;
    g.show();
    g.SetActive(true);
    ASSERT_NE(g.Vue(), nullptr);
    g.CalculGrille(Petite(6, 6).Get());
    const QRgb fond = qRgb(0, 0, 0);
    QImage i = Rendu(g);
    const int loin = Autres(i, fond, i.rect());
    g.ZoomIn();
    i = g.Image();
    EXPECT_GT(Autres(i, fond, i.rect()), loin);
}

} // namespace
