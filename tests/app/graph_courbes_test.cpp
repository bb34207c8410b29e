// Curve drawing: every style, NaN gaps, unequal lengths, histograms, the names strip with its
// overflow marker, the selection look, and model curves drawn per pixel column.
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/traceurcourbe.h"
#include "tests/app/graph_environnement.h"

#include <QPainter>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr TColor RougeWin = 0x000000FF;
constexpr uint32_t Rouge = 0xFF0000;

class Courbes : public EnvironnementGraphe {
protected:
    // A frame whose plotting area maps one unit to one pixel: x = value, y = 260 - value.
    TFrameGraphique2D* Plan() {
        TFrameGraphique2D* f = Frame(400, 300);
        EXPECT_EQ(f->ImageFlickerCentre->width(), 370);
        EXPECT_EQ(f->ImageFlickerCentre->height(), 260);
        f->AffectePlage(0, 370, 0, 260, 0, 260, false, false);
        return f;
    }
    static const QImage& Calque(TFrameGraphique2D* f) { return *f->ImageFlickerCentre->GetCalque(0); }
    // Some pixel of that colour within r pixels of the point (x, 260 - y).
    static bool Couleur(const QImage& i, int x, int y, uint32_t c = Rouge, int r = 1) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = x + dx, py = 260 - y + dy;
                if (px >= 0 && py >= 0 && px < i.width() && py < i.height() && Brut(i, px, py) != TImageFlicker::Transparent &&
                    Pixel(i, px, py) == c)
                    return true;
            }
        return false;
    }
    static bool Vide(const QImage& i, int x, int y, int r = 1) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (Brut(i, x + dx, 260 - y - dy) != TImageFlicker::Transparent) return false;
        return true;
    }
};

TEST_F(Courbes, EveryStyle) {
    struct Sonde {
        int x, y;
        bool colore;
    };
    struct Cas {
        int style;
        std::vector<Sonde> sondes;
    };
    // Points (50, 100), (150, 150), (250, 100).
    const std::vector<Cas> cas = {
        {0, {{100, 125, true}, {200, 125, true}, {150, 100, false}}},
        {1, {{100, 125, true}, {153, 150, true}, {150, 143, false}}},
        {2, {{100, 125, true}, {147, 150, true}, {150, 146, true}}},
        {3, {{100, 125, false}, {153, 150, true}, {150, 153, true}}},
        {4, {{100, 125, false}, {147, 150, true}, {154, 150, true}}},
        {5, {{100, 125, false}, {150, 150, true}, {154, 150, false}}},
        {6, {{200, 150, true}, {150, 75, true}, {100, 75, false}}},   // bar from 150 to 250 for the point at 150
        {7, {{200, 150, true}, {150, 125, false}, {100, 125, false}}}, // steps, no join
        {8, {{150, 75, true}, {150, 10, true}, {100, 125, false}}},   // from 0 to the value
        {9, {{200, 150, true}, {150, 125, true}, {100, 125, false}}}, // steps joined by verticals
    };
    for (const Cas& c : cas) {
        TFrameGraphique2D* f = Plan();
        ComPtr<ICourbe2D> k = Courbe("S" + std::to_string(c.style), {50, 150, 250}, {100, 150, 100}, "", "", c.style, RougeWin);
        Affiche(f, k);
        f->TraceCourbe();
        for (const Sonde& s : c.sondes)
            EXPECT_EQ(Couleur(Calque(f), s.x, s.y, Rouge, 0) || Couleur(Calque(f), s.x, s.y, Rouge, 1), s.colore)
                << "style " << c.style << " at " << s.x << "," << s.y;
        frames.clear();
    }
}

TEST_F(Courbes, NaNGapsAndUnequalLengths) {
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> k = Courbe("N", {50, 100, 150, 200}, {100, NaNGraphe(), 200, 200}, "", "", 0, RougeWin);
    Affiche(f, k);
    // X has one value more than Y: drawn over the shorter.
    ComPtr<ICourbe2D> l = Courbe("L", {20, 40, 300}, {20, 20, 20}, "", "", 0, 0x00FF0000);
    Remplir(Variable(l, false), {20, 20});
    Affiche(f, l);
    f->TraceCourbe();
    EXPECT_TRUE(Couleur(Calque(f), 100, 150));  // the gap is bridged from the point before to the one after
    EXPECT_TRUE(Couleur(Calque(f), 175, 200));
    EXPECT_TRUE(Couleur(Calque(f), 30, 20, 0x0000FF));
    EXPECT_FALSE(Couleur(Calque(f), 170, 20, 0x0000FF));
}

TEST_F(Courbes, HistogramBars) {
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> k = Courbe("H", {100, 150, 200}, {80, 120, 120}, "", "", 6, RougeWin);
    Affiche(f, k);
    f->TraceCourbe();
    // Without origin each bar runs to the next point; the last takes the interval before.
    EXPECT_TRUE(Couleur(Calque(f), 125, 80));
    EXPECT_TRUE(Couleur(Calque(f), 225, 120));
    EXPECT_TRUE(Couleur(Calque(f), 249, 60));
    EXPECT_FALSE(Couleur(Calque(f), 90, 40, Rouge, 0));
    // With an origin the bars end at their point and the first starts at it.
    OleCheck(k->Set_PointZeroHisto(60));
    f->TraceCourbe();
    EXPECT_TRUE(Couleur(Calque(f), 80, 80));
    EXPECT_FALSE(Couleur(Calque(f), 225, 120, Rouge, 0));
    // A bar of zero height is still one pixel high.
    frames.clear();
    TFrameGraphique2D* g = Plan();
    g->AffectePlage(0, 370, -130, 130, -130, 130, false, false);
    Affiche(g, Courbe("Z", {100, 150}, {0, 0}, "", "", 6, RougeWin));
    g->TraceCourbe();
    const int y0 = g->FeuilleGraphique->FAdaptation->OrdonneeReelToPixel(0, true);
    bool barre = false;
    for (int dy : {-1, 0, 1}) barre = barre || Pixel(Calque(g), 125, y0 + dy) == Rouge;
    EXPECT_TRUE(barre);
}

TEST_F(Courbes, NamesStripAndOverflowMarker) {
    ComPtr<IUnite> volt;
    OleCheck(unites->NouvelleUniteUser(volt.Put()));
    OleCheck(volt->Set_Symbole("V"));
    OleCheck(volt->Set_PrefixeAutorise(PREFIXE_AUCUN, WB_TRUE));
    TGUID iv{};
    OleCheck(volt->Get_IDF(&iv));
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> a = Courbe("EA0", {0, 1}, {0, 1}, GUIDToString(iv), "", 0, RougeWin);
    ComPtr<ICourbe2D> b = Courbe("EA1", {0, 1}, {0, 1}, GUIDToString(iv), "", 0, 0x00FF0000);
    Affiche(f, a);
    Affiche(f, b);
    f->TraceCourbe();
    TGestionCourbes* g = f->FeuilleGraphique->GestionCourbes();
    ASSERT_EQ(g->Tab_AffichageSimple.size(), 2u);
    EXPECT_EQ(g->Tab_AffichageSimple[0].NomY, "EA0 en V");
    EXPECT_EQ(g->Tab_AffichageSimple[1].NomY, "EA1 en V");
    const TListeEmplacementCourbe& l = f->FeuilleGraphique->TraceurCourbe()->ListeEmplacementCourbe();
    ASSERT_EQ(l.Liste().size(), 2u);
    const TEmplacementCourbe e0 = *l.Liste()[0];
    EXPECT_EQ(e0.Xdebut, 10);
    EXPECT_EQ(l.Liste()[1]->Xdebut, e0.XFin); // the second follows, after ", "
    EXPECT_EQ(Idf(l.Retrouve(e0.Xdebut + 1)), Idf(a));
    EXPECT_FALSE(l.Retrouve(e0.Xdebut)); // bounds are exclusive
    EXPECT_EQ(Idf(f->FeuilleGraphique->SelectionneCourbe(l.Liste()[1]->Xdebut + 2)), Idf(b));
    // The names are written in the top strip in their colours.
    f->TraceCourbe();
    bool rouge = false;
    const QImage& haut = f->ImageFlickerHaut->BitmapDernierTrace();
    for (int x = e0.Xdebut; x < e0.XFin; ++x)
        for (int y = 0; y < haut.height(); ++y) rouge = rouge || Pixel(haut, x, y) == Rouge;
    EXPECT_TRUE(rouge);
    // Too many names for the strip: the last ones go behind a "..." marker.
    for (int i = 0; i < 12; ++i) Affiche(f, Courbe("Longue_Courbe_" + std::to_string(i), {0, 1}, {0, 1}));
    f->TraceCourbe();
    TTraceurCourbe* t = f->FeuilleGraphique->TraceurCourbe();
    EXPECT_TRUE(t->TracePrincipalePlus);
    const TListeEmplacementCourbe& l2 = t->ListeEmplacementCourbe();
    const TEmplacementCourbe& cache = *l2.Liste().back();
    EXPECT_FALSE(cache.NomAffiche);
    EXPECT_FALSE(l2.Retrouve((cache.Xdebut + cache.XFin) / 2));
    const std::vector<std::string> plus = l2.RetrouvePlusPrincipale((l2.Xmin1Plus + l2.Xmax1Plus) / 2);
    ASSERT_FALSE(plus.empty());
    EXPECT_EQ(plus.back(), GUIDToString(cache.Courbe));
}

TEST_F(Courbes, NamesakesGetTheirIndexMarks) {
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> a = Courbe("U", {0, 1}, {0, 1});
    ComPtr<ICourbe2D> b = Courbe("U", {0, 1}, {0, 1});
    ComPtr<ICourbe2D> c = Courbe("W", {0, 1}, {0, 1});
    Affiche(f, a);
    Affiche(f, b);
    Affiche(f, c);
    f->TraceCourbe();
    const TTab_AffichageSimple& t = f->FeuilleGraphique->GestionCourbes()->Tab_AffichageSimple;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NE(t[0].NomY, t[1].NomY);
    EXPECT_EQ(t[0].NomY.substr(0, 2), "U{");
    EXPECT_EQ(t[2].NomY, "W");
}

TEST_F(Courbes, SelectionLook) {
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> k = Courbe("Sel", {50, 100, 150, 200, 250}, {100, 100, 100, 100, 100}, "", "", 0, RougeWin);
    OleCheck(k->Set_DebutSelection(1));
    OleCheck(k->Set_FinSelection(3));
    Affiche(f, k);
    f->TraceCourbe();
    const QImage& c = Calque(f);
    // The segment leading into the selection is gray and thin; the ones inside coloured and thick.
    EXPECT_TRUE(Couleur(c, 75, 100, 0x808080, 0));
    EXPECT_TRUE(Couleur(c, 175, 100, Rouge, 0));
    EXPECT_TRUE(Couleur(c, 175, 99, Rouge, 0) || Couleur(c, 175, 101, Rouge, 0));
    EXPECT_TRUE(Couleur(c, 225, 100, 0x808080, 0));
    // An edge point carries a dot of radius 5.
    EXPECT_TRUE(Couleur(c, 100, 105, Rouge, 1));
}

TEST_F(Courbes, ModelCurvePerPixelColumn) {
    TFrameGraphique2D* f = Plan();
    ComPtr<ICourbe2D> k = Courbe("M", {50, 250}, {10, 10}, "", "", 0, RougeWin);
    OleCheck(k->Set_EquationY("0.5*X"));
    Affiche(f, k);
    f->TraceCourbe();
    const QImage& c = Calque(f);
    // The lighter model line across the whole width; the measured points get no segment.
    auto Clair = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            const uint32_t p = Brut(c, x, 260 - y + dy);
            if (p != TImageFlicker::Transparent && (p & 0xFFFFFF) != Rouge && ((p >> 16) & 0xFF) == 0xFF) return true;
        }
        return false;
    };
    EXPECT_TRUE(Clair(20, 10));
    EXPECT_TRUE(Clair(300, 150));
    EXPECT_FALSE(Couleur(c, 150, 10, Rouge, 0));
    // With dots, the measured points show over the model curve.
    OleCheck(Variable(k, false)->Set_Style(3));
    f->TraceCourbe();
    EXPECT_TRUE(Couleur(c, 53, 10, Rouge, 1));
}

} // namespace

namespace {

// The full redraw of a plain curve of many points per pixel column shows exactly the pixels of its
// segments drawn one by one (pixels rounded as the graph rounds them, a gap bridged, an infinite
// value breaking the line), whatever the order of the abscissas and on half-pixel values.
TEST_F(Courbes, FullRedrawShowsEverySegmentDrawnOneByOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    struct Cas {
        const char* nom;
        int n;
        std::function<void(int, double&, double&)> point;
    };
    const std::vector<Cas> cas = {
        // Eight points a column, values crossing from column to column.
        {"dense", 2900, [](int i, double& x, double& y) {
             x = 5 + i * 0.125;
             y = 130 + 100 * std::sin(i * 0.01) + 20 * std::sin(i * 1.7);
         }},
        // Abscissas and ordinates on exact half pixels (ties round to even).
        {"demis", 1400, [](int i, double& x, double& y) {
             x = 10 + (i / 3) * 0.5;
             y = 20 + (i % 7) * 0.5 + (i % 40) * 5;
         }},
        // Back and forth along the abscissa, several visits to the same columns.
        {"retours", 1500, [](int i, double& x, double& y) {
             x = 185 + 150 * std::sin(i * 0.004) + (i % 3) * 0.3;
             y = 130 + 110 * std::cos(i * 0.013);
         }},
        // Gaps of missing values inside columns and infinite values breaking the line.
        {"trous", 2400, [&](int i, double& x, double& y) {
             x = 8 + i * 0.15;
             y = 120 + 90 * std::sin(i * 0.02) + 10 * std::sin(i * 2.3);
             if (i % 53 == 7 || i % 211 < 9) y = nan;
             if (i % 97 == 50) x = nan;
             if (i % 401 == 200) y = -inf;
             if (i % 613 == 300) x = inf;
         }},
        {"un point", 1, [](int, double& x, double& y) {
             x = 100;
             y = 100;
         }},
    };
    for (const Cas& c : cas) {
        TFrameGraphique2D* f = Plan();
        std::vector<double> xs(static_cast<size_t>(c.n)), ys(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; ++i) c.point(i, xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]);
        Affiche(f, Courbe(c.nom, xs, ys, "", "", 0, RougeWin));
        f->TraceCourbe();
        const QImage& calque = Calque(f);
        QImage attendu(calque.size(), QImage::Format_ARGB32_Premultiplied);
        attendu.fill(TImageFlicker::Transparent);
        {
            QPainter p(&attendu);
            p.setPen(QPen(QColor(0xFF, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            const TEnsembleAdaptation& a = *f->FeuilleGraphique->FAdaptation;
            bool precedent = false;
            QPoint dernier;
            for (int i = 0; i < c.n; ++i) {
                const double x = xs[static_cast<size_t>(i)], y = ys[static_cast<size_t>(i)];
                if (std::isnan(x) || std::isnan(y)) continue;
                if (std::isinf(x) || std::isinf(y)) {
                    precedent = false;
                    continue;
                }
                const QPoint q(a.AbscisseReelToPixel(x), a.OrdonneeReelToPixel(y, true));
                if (precedent) p.drawLine(dernier, q);
                precedent = true;
                dernier = q;
            }
        }
        // The abscissa's name, written over the curve in its box, is left out.
        QRect nom;
        for (int y = 0; y < calque.height(); ++y)
            for (int x = 0; x < calque.width(); ++x)
                if (Brut(calque, x, y) != TImageFlicker::Transparent && Pixel(calque, x, y) != Rouge)
                    nom |= QRect(x, y, 1, 1);
        int differents = 0, traces = 0;
        for (int y = 0; y < calque.height(); ++y)
            for (int x = 0; x < calque.width(); ++x) {
                if (nom.contains(x, y)) continue;
                const bool ici = Brut(calque, x, y) != TImageFlicker::Transparent;
                traces += ici;
                differents += ici != (Brut(attendu, x, y) != TImageFlicker::Transparent) ||
                              (ici && Pixel(calque, x, y) != Rouge);
            }
        EXPECT_EQ(differents, 0) << c.nom;
        if (c.n > 1) {
            EXPECT_GT(traces, 200) << c.nom;
        }
        frames.clear();
    }
}

} // namespace
