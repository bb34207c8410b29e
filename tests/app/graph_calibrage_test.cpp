// Calibration of the axes on the curves: the extent of the data with its margins, histograms,
// the smallest range worth showing, sensor ranges, live growth, the selected curve, and undo.
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "tests/app/graph_environnement.h"

#include <cmath>

namespace {

using Calibrage = EnvironnementGraphe;

// Copy of the six axis limits, taken before a calibration so that the values after it can be
// compared: x for the abscissa, y for the main ordinate, z for the secondary. Lire fills it by
// position, so the order of the fields must stay that of its list.
struct Bornes {
    double x0, x1, y0, y1, z0, z1;
};
Bornes Lire(TFeuilleGraphique& s) {
    return {s.MinAbscisse(), s.MaxAbscisse(), s.MinOrdonneePrincipale(), s.MaxOrdonneePrincipale(),
            s.MinOrdonneeSecondaire(), s.MaxOrdonneeSecondaire()};
}

TEST_F(Calibrage, ExtentOfTheCurvesWithMargins) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i);
    }
    Affiche(f, Courbe("A", x, y));
    double b[6] = {0, 1, 0, 1, 0, 1};
    // The bounds come back through the six references, in the order abscissa, main, secondary. The
    // values run from 0 to 10, so the ordinate gets 4 % of 10, or 0.4, at each end while the
    // abscissa stays exact.
    s.GestionCourbes()->CalibrageGlobal(b[0], b[1], b[2], b[3], b[4], b[5], false, false, false, false);
    EXPECT_DOUBLE_EQ(b[0], 0);
    EXPECT_DOUBLE_EQ(b[1], 10);
    EXPECT_NEAR(b[2], -0.4, 1e-12);
    EXPECT_NEAR(b[3], 10.4, 1e-12);
    // No curve is on the secondary ordinate: its pair comes back as NaN instead of keeping the 0
    // and 1 passed in.
    EXPECT_TRUE(std::isnan(b[4]) && std::isnan(b[5]));
    // The general calibration adds 5 % of the span on the abscissa.
    s.Calibrage(true, true, true, false, false, true, false, false);
    EXPECT_NEAR(s.MinAbscisse(), -0.5, 1e-12);
    EXPECT_NEAR(s.MaxAbscisse(), 10.5, 1e-12);
    EXPECT_NEAR(s.MinOrdonneePrincipale(), -0.4, 1e-12);
    // Calibrating again while only enlarging gives the same bounds.
    const Bornes avant = Lire(s);
    s.CalibrageGlobal(false, true, false, false);
    // The margins must not pile up: 4 % more on the span of 10.8 would put the minimum at -0.832.
    EXPECT_NEAR(s.MinOrdonneePrincipale(), avant.y0, 1e-9);
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), avant.y1, 1e-9);
}

TEST_F(Calibrage, ConstantAbscissaAndNegativeConstantCurve) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    Affiche(f, Courbe("C", {3, 3, 3}, {-2, -2, -2}));
    s.Calibrage(true, true, false, false, false, true, false, false);
    // The span of the abscissas is zero, which an axis cannot show, so it is opened by 5e-8 on
    // each side of 3.
    EXPECT_NEAR(s.MinAbscisse(), 3 - 5e-8, 1e-15);
    EXPECT_NEAR(s.MaxAbscisse(), 3 + 5e-8, 1e-15);
    // A constant negative curve gets a fifth of its magnitude around its value, as a positive one.
    EXPECT_LE(s.MinOrdonneePrincipale(), -2.2);
    EXPECT_GE(s.MaxOrdonneePrincipale(), -1.8);
    // A fifth of 2 is 0.4, hence -2.2 to -1.8; with 4 % more at each end the width would be 0.432,
    // still under the 0.5 allowed.
    EXPECT_LT(s.MaxOrdonneePrincipale() - s.MinOrdonneePrincipale(), 0.5);
}

TEST_F(Calibrage, HistogramsStartAtZero) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    Affiche(f, Courbe("H", {0, 1, 2, 3}, {2, 3, 4, 5}, "", "", 6));
    s.CalibrageOrdonneePrincipale();
    // Bars rise from zero, so the span is 0 to 5 and the margin 0.2. Taken from the values alone,
    // 2 to 5, the range would be 1.88 to 5.12 and cut the feet of the bars.
    EXPECT_NEAR(s.MinOrdonneePrincipale(), -0.2, 1e-12);
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), 5.2, 1e-12);
}

TEST_F(Calibrage, SmallestRangeOfAVariable) {
    struct Cas {
        std::vector<double> v;
        double attendu;
    };
    for (const Cas& c : {Cas{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1}, Cas{{0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3}, 100},
                         Cas{{1, 1, 1, 1, 1}, 0.2}, Cas{{-1, -1, -1}, 0.2},
                         Cas{{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 18}, 40}}) {
        // Courbe sizes the curve on x, so the abscissa needs as many values as the ordinate; they
        // can all be zero because only the ordinate's variable is measured.
        ComPtr<ICourbe2D> k = Courbe("D", std::vector<double>(c.v.size(), 0), c.v);
        EXPECT_NEAR(TGestionCourbes::DeltaMinimumPourCalibrage(Variable(k, false).Get()), c.attendu, 1e-12)
            << c.v.size() << " " << c.v.back();
    }
}

TEST_F(Calibrage, SensorRanges) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    // Without any value in the curve, the bounds can come only from the sensor range. From -10 to
    // 10, 4 % of 20 is 0.8, which gives 10.8 on either side.
    ComPtr<ICourbe2D> vide = Courbe("V", {}, {});
    Affiche(f, vide);
    double b[6] = {0, 1, 0, 1, 0, 1};
    s.GestionCourbes()->CalibrageGlobal(b[0], b[1], b[2], b[3], b[4], b[5], true, false, false, false);
    EXPECT_NEAR(b[2], -10.8, 1e-12); // the default range with its 4 % margin
    EXPECT_NEAR(b[3], 10.8, 1e-12);
    OleCheck(Variable(vide, false)->Set_MinPlageCapteur(0));
    OleCheck(Variable(vide, false)->Set_MaxPlageCapteur(6));
    f->CalibragePlageCapteurUnAxe(true, false);
    EXPECT_NEAR(s.MinOrdonneePrincipale(), -0.1, 1e-12); // widened downwards by 1/60
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), 6, 1e-12);
}

TEST_F(Calibrage, SelectedCurveToTheOtherOrdinate) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    ComPtr<ICourbe2D> k = Courbe("K", {0, 1}, {1, 2});
    OleCheck(Variable(k, false)->Set_MinPlageCapteur(0));
    OleCheck(Variable(k, false)->Set_MaxPlageCapteur(6));
    ComPtr<IAffichage> a = Affiche(f, k);
    // L stays on the main ordinate with no part in the secondary, so K alone decides the range
    // checked there.
    Affiche(f, Courbe("L", {0, 1}, {1, 2}));
    s.GestionCourbes()->SetAffichageSelectionne(a.Get());
    s.ModifierOrdonneeCourbeSelectionnee();
    EXPECT_TRUE(s.FOrdonneeSecondaireActive);
    EXPECT_GT(f->ImageFlickerDroite->width(), 0);
    EXPECT_NEAR(s.MinOrdonneeSecondaire(), -0.1, 1e-12); // alone on the secondary: its sensor range
    EXPECT_NEAR(s.MaxOrdonneeSecondaire(), 6, 1e-12);
    s.ModifierOrdonneeCourbeSelectionnee();
    EXPECT_FALSE(s.FOrdonneeSecondaireActive);
    EXPECT_EQ(f->ImageFlickerDroite->width(), 0);
}

TEST_F(Calibrage, LiveGrowth) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    ComPtr<ICourbe2D> k = Courbe("G", {0, 5, 10.05}, {0, 0.5, 1});
    Affiche(f, k);
    f->AffectePlage(0, 10, -1, 1, -1, 1, false, false);
    const int traces = s.NombreTraceTotal;
    s.AugmenterCalibrageAbscisse(Texte(k)); // within the 1 % tolerance
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 10);
    EXPECT_EQ(s.NombreTraceTotal, traces);
    Remplir(Variable(k, true), {0, 5, 12});
    s.AugmenterCalibrageAbscisse(Texte(k));
    // 12 passes the old maximum of 10 by more than the tolerance: the new one is 12 plus a tenth
    // of the span 0 to 12. The minimum, already low enough, does not move.
    EXPECT_NEAR(s.MaxAbscisse(), 13.2, 1e-12);
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 0);
    Remplir(Variable(k, false), {0, 0.5, 3});
    s.AugmenterCalibrageOrdonnees(Texte(k));
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), 4, 1e-12);
    EXPECT_DOUBLE_EQ(s.MinOrdonneePrincipale(), -1);
    EXPECT_GT(s.NombreTraceTotal, traces);
    // Growth never pushes an undo.
    EXPECT_FALSE(s.CalibrageAnnulable());
}

TEST_F(Calibrage, SelectedCurveAndUndo) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    s.AnnulerCalibrage(); // empty memory: nothing
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 0.001);
    ComPtr<ICourbe2D> un = Courbe("P", {4}, {7});
    Affiche(f, un);
    s.GestionCourbes()->SetCourbeSelectionne(un.Get());
    const int traces = s.NombreTraceTotal;
    const double y0 = s.MinOrdonneePrincipale();
    s.CalibreCourbeSelectionne(); // one point: the abscissa only, no redraw
    EXPECT_NEAR(s.MaxAbscisse() - s.MinAbscisse(), 2e-6, 1e-12);
    EXPECT_DOUBLE_EQ(s.MinOrdonneePrincipale(), y0);
    EXPECT_EQ(s.NombreTraceTotal, traces);
    // Two calibrations, two undos: back step by step.
    f->AffectePlage(0, 1, 0, 1, 0, 1, false, false);
    const Bornes b0 = Lire(s);
    ComPtr<ICourbe2D> k = Courbe("Q", {0, 10}, {0, 20});
    Affiche(f, k);
    s.CalibrageGlobal(false, false, false, false);
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), 20.8, 1e-9);
    // This range is set without an undo step: the second undo below lands on 0 to 1, not on the
    // 20.8 of the first calibration.
    f->AffectePlage(-100, 100, -100, 100, -100, 100, false, false);
    s.CalibrageOrdonneePrincipale();
    EXPECT_NEAR(s.MaxOrdonneePrincipale(), 20.8, 1e-9);
    s.AnnulerCalibrage(); // before the second calibration
    EXPECT_DOUBLE_EQ(s.MinOrdonneePrincipale(), -100);
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 100);
    s.AnnulerCalibrage(); // before the first
    const Bornes b = Lire(s);
    EXPECT_DOUBLE_EQ(b.x0, b0.x0);
    EXPECT_DOUBLE_EQ(b.x1, b0.x1);
    EXPECT_DOUBLE_EQ(b.y1, b0.y1);
    // The one-point calibration left an undo step though it redrew nothing, so three undos are
    // needed to empty the memory.
    s.AnnulerCalibrage(); // the one-point calibration's
    EXPECT_FALSE(s.CalibrageAnnulable());
}

TEST_F(Calibrage, OrthonormalFrameKeepsAContainingRange) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    Affiche(f, Courbe("O", {0, 1, 2}, {1, 2, 3}));
    f->AffectePlage(-100, 100, -50, 50, -50, 50, false, false);
    s.SetRepereOrthonorme(true);
    // Read after the orthonormal frame is set, since that can rework the ranges. The curve lies
    // well inside them, and the calibration must leave them alone.
    const double y0 = s.MinOrdonneePrincipale(), y1 = s.MaxOrdonneePrincipale();
    s.Calibrage(false, true, false, false, false, false, false, false);
    EXPECT_DOUBLE_EQ(s.MinOrdonneePrincipale(), y0);
    EXPECT_DOUBLE_EQ(s.MaxOrdonneePrincipale(), y1);
}

} // namespace
