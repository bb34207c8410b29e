// Ordering checks, derivatives, integrals, splines, resampling and block statistics.
#include "processing/noyaux/derivees.h"
#include "processing/noyaux/integrales.h"
#include "processing/noyaux/reechantillonnage.h"
#include "processing/noyaux/splines.h"
#include "processing/noyaux/statistiquesblocs.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// The kernel tests compare these with the whole text that MessageLeve returns, accents included,
// so a reworded or re-encoded message in a kernel makes them fail.
const std::string kPasAssez = "Pas assez de points";
const std::string kToutesDifferentes = "Les valeurs en X doivent être toutes différentes";
const std::string kTriees = "Les données en X doivent être triées";
const std::string kNonUniques = "Données non uniques";
} // namespace

// Each case checks one inclusive range of point numbers and compares the error text; an expected
// empty text means that nothing was raised. MessageLeve catches EOleSysError alone, so another
// kind of exception fails the test instead of being compared.
TEST(NoyauxOrdre, VerifieAbscissesCroissantesSignaleChaqueDefaut) {
    struct Cas {
        std::vector<double> x;
        int premier, dernier;
        std::string message;
    };
    const Cas cas[] = {
        {{0, 1, 2}, 1, 1, kPasAssez}, // first = last, even on valid data
        {{0, 1, 2}, 2, 1, kPasAssez},
        {{0, 1, 1, 2}, 0, 3, kToutesDifferentes},
        {{0, 1, NaN, 2}, 0, 3, kToutesDifferentes}, // a NaN counts as equal
        {{0, 2, 1, 3}, 0, 3, kTriees},
        {{5, 2, 1, 3}, 2, 3, ""}, // only the range is checked
    };
    for (const auto& c : cas)
        EXPECT_EQ(MessageLeve([&] { VerifieAbscissesCroissantes(c.premier, c.dernier, c.x.data()); }),
                  c.message)
            << c.premier << ".." << c.dernier;
    // Besides checking the order, the function returns a spacing: the gaps here are 0.5 and 2.5,
    // and 0.5 comes back.
    const double x[] = {1, 1.5, 4};
    EXPECT_DOUBLE_EQ(VerifieAbscissesCroissantes(0, 2, x), 0.5);
}

// The search accepts a small difference: 5e-14 away from 0.1 still finds point 1, while 5e-13 away
// finds nothing. The number of points, here 4, is the answer for "not found", NaN included, so a
// caller has to compare the result with it before using it as an index.
TEST(NoyauxOrdre, IndexAbscisseToleranceEtAbsence) {
    const double x[] = {0, 0.1, 0.2, 0.30000000000000004};
    // The stored abscissa and the literal 0.3 are two neighbouring doubles, so a plain equality
    // test would miss this point.
    EXPECT_EQ(IndexAbscisse(4, x, 0.3), 3);
    EXPECT_EQ(IndexAbscisse(4, x, 0.1 + 5e-14), 1);
    EXPECT_EQ(IndexAbscisse(4, x, 0.1 + 5e-13), 4);
    EXPECT_EQ(IndexAbscisse(4, x, NaN), 4);
}

TEST(NoyauxDerivees, DeuxEtTroisPointsSurUneParaboleIrreguliere) {
    // y = x² on uneven abscissas: the three-point form is exact, the ends included.
    const std::vector<double> x = {0, 0.5, 2, 3, 4.5};
    std::vector<double> y;
    for (double v : x)
        y.push_back(v * v);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(DeriveeTroisPoints(5, x.data(), y.data(), k), 2 * x[k], 1e-12) << k;
    // The two-point form takes the slope between the neighbours on either side of the point, and a
    // one-sided slope at the two ends. At x = 2 it gives 3.5 where the true derivative is 4,
    // because the spacing is uneven. The argument order also differs from the three-point form:
    // the number of points comes last.
    EXPECT_DOUBLE_EQ(DeriveeDeuxPoints(x.data(), y.data(), 0, 5), 0.5); // (0.25 - 0) / 0.5
    EXPECT_DOUBLE_EQ(DeriveeDeuxPoints(x.data(), y.data(), 2, 5), 3.5); // (9 - 0.25) / 2.5
    EXPECT_DOUBLE_EQ(DeriveeDeuxPoints(x.data(), y.data(), 4, 5), 7.5); // (20.25 - 9) / 1.5
}

TEST(NoyauxDerivees, DeriveesAuxAbscissesErreurs) {
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    double sortie[4] = {};
    // The last argument chooses the two-point or three-point form. Three data points are too few
    // for the three-point form but enough for the two-point one, and a value of 4 is refused.
    EXPECT_EQ(MessageLeve([&] { DeriveesAuxAbscisses(3, x, y, sortie, x, 3, 3); }), kPasAssez);
    EXPECT_EQ(MessageLeve([&] { DeriveesAuxAbscisses(3, x, y, sortie, x, 3, 2); }), "");
    EXPECT_EQ(MessageLeve([&] { DeriveesAuxAbscisses(4, x, y, sortie, x, 4, 4); }),
              "Numéro de point incorrect");
    const double mauvais[] = {0, 1, 0, 3};
    EXPECT_EQ(MessageLeve([&] { DeriveesAuxAbscisses(4, mauvais, y, sortie, x, 4, 3); }), kTriees);
    // 1.5 is not one of the data abscissas, so the request raises an error and its output slot
    // holds the marker -1e300 instead of a slope.
    const double demande[] = {1, 1.5};
    EXPECT_EQ(MessageLeve([&] { DeriveesAuxAbscisses(4, x, y, sortie, demande, 2, 3); }), kNonUniques);
    EXPECT_EQ(sortie[1], -1e300);
}

TEST(NoyauxDerivees, DeriveesAuxAbscissesDroiteEtOrdreQuelconque) {
    // The slope of a straight line at every point; requests in any order find their point.
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    const double demande[] = {3, 0, 2, 1};
    // Left without initial values, so the loop below passes only if the call writes all four
    // slots.
    double sortie[4];
    DeriveesAuxAbscisses(4, x, y, sortie, demande, 4, 3);
    for (double d : sortie)
        EXPECT_DOUBLE_EQ(d, 2);
}

TEST(NoyauxDerivees, DeriveeParabole) {
    const double x[] = {0, 1, 3, 4}, y[] = {0, 1, 9, 16};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(DeriveeParabole(x, y, 4, false, k), 2 * x[k], 1e-12) << k;
    // With two points there is no parabola to fit, and the result is the slope of the segment: (8
    // - 2) / (3 - 1) = 3.
    const double x2[] = {1, 3}, y2[] = {2, 8};
    EXPECT_DOUBLE_EQ(DeriveeParabole(x2, y2, 2, false, 0), 3);
    // Abscissas that give no parabola (the outer two equal): NaN.
    const double xd[] = {1, 2, 1}, yd[] = {1, 2, 3};
    EXPECT_TRUE(std::isnan(DeriveeParabole(xd, yd, 3, false, 1)));
    // Point number 4 is one past the last of the four points; the answer is NaN, not an error.
    EXPECT_TRUE(std::isnan(DeriveeParabole(x, y, 4, false, 4)));
    // Logarithmic: an abscissa 0 at the evaluation point reads as 1e-99 (decade -99); the points lie on
    // y = 3·log10(x) + 1, so the slope per decade is 3.
    const double xl[] = {0, 10, 100}, yl[] = {3 * -99.0 + 1, 4, 7};
    // In decades the points are (-99, -296), (1, 4) and (2, 7): the slopes 300 / 100 and 3 / 1
    // agree, so the fitted parabola is a straight line.
    EXPECT_NEAR(DeriveeParabole(xl, yl, 3, true, 0), 3, 1e-12);
}

TEST(NoyauxIntegrales, CumuleeEtEntreIndex) {
    const double x[] = {0, 1, 3, 4}, y[] = {0, 2, 2, -2};
    double sortie[4];
    // Trapezoids, added up from 0 at the first point: (0 + 2) / 2 · 1 = 1, then 2 · 2 = 4 more,
    // then (2 - 2) / 2 · 1 = 0, which leaves the total at 5.
    IntegraleCumulee(4, x, y, sortie);
    EXPECT_EQ(sortie[0], 0);
    EXPECT_DOUBLE_EQ(sortie[1], 1);
    EXPECT_DOUBLE_EQ(sortie[2], 5);
    EXPECT_DOUBLE_EQ(sortie[3], 5);
    // The total at point 3 less the total at point 1, 5 - 1 = 4. Swapping the two indices keeps
    // the sign, unlike the usual convention for integrals.
    EXPECT_DOUBLE_EQ(IntegraleEntreIndex(x, y, 1, 3), 4);
    EXPECT_DOUBLE_EQ(IntegraleEntreIndex(x, y, 3, 1), 4);
    EXPECT_EQ(IntegraleEntreIndex(nullptr, nullptr, 2, 2), 0); // i = j before any test
    EXPECT_EQ(MessageLeve([&] { IntegraleEntreIndex(nullptr, y, 0, 2); }), "Données inexistantes");
    EXPECT_EQ(MessageLeve([&] { IntegraleCumulee(1, x, y, sortie); }),
              "Nombre de points communiqués insuffisants");
    EXPECT_EQ(MessageLeve([&] { IntegraleCumulee(4, x, nullptr, sortie); }), "Données inexistantes");
    const double xm[] = {0, 1, 1, 2};
    EXPECT_EQ(MessageLeve([&] { IntegraleCumulee(4, xm, y, sortie); }), kToutesDifferentes);
}

TEST(NoyauxSplines, ValeursCalculeesParUnAutreOutil) {
    // Reference: SciPy's natural CubicSpline (see data/reference_numerique.py).
    const auto lignes = LignesReference("splines_reference.txt");
    // The lines are read by position: x, y, requested abscissas, expected values. The test has to
    // stop here if one is absent, since the indexing below would run past the end.
    ASSERT_EQ(lignes.size(), 4u);
    // The first word of each line is skipped, because std::stod would otherwise have to read it as
    // a number.
    const auto x = Nombres(lignes[0], 1), y = Nombres(lignes[1], 1);
    const auto r = Nombres(lignes[2], 1), s = Nombres(lignes[3], 1);
    ASSERT_EQ(r.size(), s.size());
    std::vector<double> b(r.size()), n(r.size());
    // Both spline functions solve the same natural spline, so they are held to the same reference
    // values and tolerance.
    SplineNaturelleB(static_cast<int>(x.size()), x.data(), y.data(), r.data(), b.data(),
                     static_cast<int>(r.size()));
    SplineNaturelleN(static_cast<int>(x.size()), x.data(), y.data(), r.data(), n.data(),
                     static_cast<int>(r.size()));
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_NEAR(b[i], s[i], 1e-12) << "B at " << r[i];
        EXPECT_NEAR(n[i], s[i], 1e-12) << "N at " << r[i];
    }
    // Every data point is reproduced.
    std::vector<double> bx(x.size()), nx(x.size());
    // Asking for the data abscissas themselves also covers the last one, which has no segment to
    // its right.
    SplineNaturelleB(static_cast<int>(x.size()), x.data(), y.data(), x.data(), bx.data(),
                     static_cast<int>(x.size()));
    SplineNaturelleN(static_cast<int>(x.size()), x.data(), y.data(), x.data(), nx.data(),
                     static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(bx[i], y[i], 1e-13);
        EXPECT_NEAR(nx[i], y[i], 1e-13);
    }
}

TEST(NoyauxSplines, PetitCasALaMainEtErreurs) {
    // Natural spline through (0,0) (1,1) (2,0): c1 = -1.5, b0 = 1.5, d0 = -0.5, so S(0.5) = 0.6875.
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0}, r[] = {0.5, 1.5};
    double s[2];
    SplineNaturelleB(3, x, y, r, s, 2);
    // 1.5 · 0.5 - 0.5 · 0.125 = 0.6875; the data are symmetric about x = 1, so 1.5 gives the same
    // value.
    EXPECT_DOUBLE_EQ(s[0], 0.6875);
    EXPECT_DOUBLE_EQ(s[1], 0.6875);
    SplineNaturelleN(3, x, y, r, s, 2);
    EXPECT_DOUBLE_EQ(s[0], 0.6875);

    const double egaux[] = {0, 1, 1}, decroit[] = {0, 2, 1};
    // Both functions must keep the same signature for this list of pointers to compile. Equal
    // abscissas give kNonUniques here, whereas the ordering check and the cumulative integral give
    // kToutesDifferentes.
    for (auto spline : {&SplineNaturelleB, &SplineNaturelleN}) {
        EXPECT_EQ(MessageLeve([&] { spline(1, x, y, r, s, 2); }), kPasAssez);
        EXPECT_EQ(MessageLeve([&] { spline(3, egaux, y, r, s, 2); }), kNonUniques);
        EXPECT_EQ(MessageLeve([&] { spline(3, decroit, y, r, s, 2); }), kTriees);
    }
}

TEST(NoyauxReechantillonnage, LineaireAuxPasReguliers) {
    const double x[] = {0, 1, 4}, y[] = {0, 2, 5};
    double sy[5], sx[5];
    // The pair -1, -1 selects the whole curve, and the ordinates are passed before the abscissas.
    // The step is (4 - 0) / (5 - 1) = 1; at 2 the value is 2 + (5 - 2) / 3 = 3.
    ReechantillonnageLineaire(3, x, y, -1, -1, sy, sx, 5);
    const double ax[] = {0, 1, 2, 3, 4}, ay[] = {0, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(sx[i], ax[i]);
        EXPECT_DOUBLE_EQ(sy[i], ay[i]);
    }
    // Range 0 .. 1 onto 3 points.
    ReechantillonnageLineaire(3, x, y, 1, 0, sy, sx, 3);
    // The bounds were given as 1, 0 and are accepted in that order; the middle target 0.5 lies
    // halfway between the ordinates 0 and 2.
    EXPECT_DOUBLE_EQ(sx[1], 0.5);
    EXPECT_DOUBLE_EQ(sy[1], 1);
    // A NaN abscissa in the range: point indices are the abscissas.
    const double xn[] = {0, NaN, 10};
    ReechantillonnageLineaire(3, xn, y, -1, -1, sy, sx, 5);
    // The indices 0 to 2 spread over five points give a step of 0.5, so the fourth target is 1.5
    // and its value (2 + 5) / 2 = 3.5.
    EXPECT_DOUBLE_EQ(sx[4], 2);
    EXPECT_DOUBLE_EQ(sy[1], 1);
    EXPECT_DOUBLE_EQ(sy[3], 3.5);
    // Fewer than 2 points asked.
    EXPECT_EQ(MessageLeve([&] { ReechantillonnageLineaire(3, x, y, -1, -1, sy, sx, 1); }), kPasAssez);
    EXPECT_EQ(MessageLeve([&] { ReechantillonnageLineaire(3, x, y, 5, 0, sy, sx, 3); }),
              "Numéro de point incorrect");
}

TEST(NoyauxReechantillonnage, PremierSegmentDeLargeurNulle) {
    // Two equal first abscissas: the first target lies on them and takes the second point's value.
    const double x[] = {0, 0, 2}, y[] = {1, 3, 5};
    double sy[3], sx[3];
    // Interpolating inside the zero-width segment would divide by zero. The targets are 0, 1 and
    // 2, and the middle one gives 3 + (5 - 3) / 2 = 4.
    ReechantillonnageLineaire(3, x, y, -1, -1, sy, sx, 3);
    EXPECT_DOUBLE_EQ(sy[0], 3);
    EXPECT_DOUBLE_EQ(sy[1], 4);
    EXPECT_DOUBLE_EQ(sy[2], 5);
}

TEST(NoyauxReechantillonnage, InterpolationSouple) {
    const double x[] = {0, 1, 1, 3}, y[] = {0, 2, 4, 4};
    // Four points give 2 · 4 - 1 = 7 results: the source points and one midpoint between each
    // pair. The caller provides that room.
    double sy[7], sx[7];
    InterpolationSouple(4, x, y, sy, sx);
    // Source at even positions; the duplicate abscissa moved halfway to the next one (2).
    const double px[] = {0, 1, 2, 3}, py[] = {0, 2, 4, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(sx[2 * i], px[i]);
        EXPECT_DOUBLE_EQ(sy[2 * i], py[i]);
    }
    EXPECT_DOUBLE_EQ(sx[1], 0.5);
    EXPECT_DOUBLE_EQ(sy[1], 1); // slope 2
    EXPECT_DOUBLE_EQ(sx[3], 1.5);
    EXPECT_DOUBLE_EQ(sy[3], 2 + (0.3 * 2 + 0.7 * 2) * 0.5); // blended slope 2
    // The midpoint starts from the left point and moves half a step along 0.3 of the preceding
    // slope plus 0.7 of its own. Here this gives 4.3 although both ends of the segment are at 4.
    EXPECT_DOUBLE_EQ(sy[5], 4 + (0.3 * 2 + 0.7 * 0) * 0.5);
}

TEST(NoyauxStatistiques, BlocsEtTypes) {
    const double v[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    double d[10];
    // The fourth argument is the block size and the fifth the statistic; a size of 1 is raised to
    // 2, hence five means, the last being (9 + 10) / 2.
    EXPECT_EQ(StatistiqueParBlocs(10, v, d, 1, 2), 5); // blocks of 2
    EXPECT_DOUBLE_EQ(d[4], 9.5);
    EXPECT_EQ(StatistiqueParBlocs(10, v, d, 3, 7), 4);
    EXPECT_DOUBLE_EQ(d[3], 10); // last block of one value
    struct Cas {
        int type;
        double attendu; // for the block {1, 2, 3, 4}
    };
    // The spread divides by the number of values, not by one less: the squared deviations sum to
    // 30 - 10² / 4 = 5 (type 5), and 5 / 4 = 1.25 is the variance of type 4. Type 9 gives 0.
    const Cas cas[] = {
        {0, 1},  {1, 4},  {2, 2.5}, {3, std::sqrt(1.25)}, {4, 1.25}, {5, 30 - 25.0}, {6, std::sqrt(30.0)},
        {7, 10}, {8, 30}, {9, 0}};
    for (const auto& c : cas) {
        StatistiqueParBlocs(4, v, d, 4, c.type);
        EXPECT_NEAR(d[0], c.attendu, 1e-14) << "type " << c.type;
    }
}
