// Uncertainties, the linear solver, the statistics of a fit and the abscissas of the model curve.
#include "core/base/numerique/parametre.h"
#include "processing/modelisation/supportfit.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// With ΔX and ΔY both 0 there is no stated uncertainty, so σ comes from the ordinates of the
// requested range alone. Range 1 to 9 holds 3 to 11, a swing of 8, hence 0.05 × 8 / 3 ≈ 0.133; the
// full range swings by 10 and gives 1/6.
TEST(ModelisationSupport, IncertitudesSansDonnees) {
    // Ordinates from 2 to 12: a twentieth of the swing over 3.
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(2 + i);
    }
    // The missing point must not turn the minimum or maximum into NaN, and it still receives the
    // common σ, since index 4 is part of the loop below.
    y[4] = NaN; // ignored by the swing
    // The -1 marks entries that were not written: both bounds are inclusive, and points 0 and 10
    // lie just outside the first range.
    std::vector<double> s(x.size(), -1);
    supportfit::CalculeIncertitudes(x.data(), y.data(), 1, 9, 0, 0, s.data());
    EXPECT_EQ(s[0], -1);
    EXPECT_EQ(s[10], -1);
    for (int i = 1; i <= 9; ++i)
        EXPECT_NEAR(s[static_cast<size_t>(i)], 0.05 * 8 / 3, 1e-15) << i;
    supportfit::CalculeIncertitudes(x.data(), y.data(), 0, 10, 0, 0, s.data());
    EXPECT_NEAR(s[5], 1.0 / 6, 1e-15);
}

// σ combines ΔY / 3 = 0.2 with the local slope times ΔX / 3 = 0.1, as the root of the sum of
// squares. The slope is taken between the two neighbours of a point, or from the point itself to
// its single neighbour at an end of the range.
TEST(ModelisationSupport, IncertitudesDonnees) {
    const std::vector<double> x = {0, 1, 1, 3, 4}, y = {0, 2, 5, 9, 9};
    std::vector<double> s(x.size());
    supportfit::CalculeIncertitudes(x.data(), y.data(), 0, 4, 0.3, 0.6, s.data());
    // Point 1: neighbours at X = 0 and 1, slope 5.
    EXPECT_NEAR(s[1], std::sqrt(0.04 + std::pow(5 * 0.1, 2)), 1e-12);
    // Point 0: itself and point 1, slope 2.
    EXPECT_NEAR(s[0], std::sqrt(0.04 + std::pow(2 * 0.1, 2)), 1e-12);
    // Point 4, last of the range: point 3 and itself, slope 0.
    EXPECT_NEAR(s[4], 0.2, 1e-12);
    // Neighbours of equal abscissa: DeltaX / 3.
    const std::vector<double> x2 = {1, 2, 1}, y2 = {0, 4, 7};
    // The neighbours of point 1 are both at X = 1, so the slope would divide by zero. The result
    // is 0.3 / 3 = 0.1, without the 0.2 that ΔY would bring.
    supportfit::CalculeIncertitudes(x2.data(), y2.data(), 0, 2, 0.3, 0.6, s.data());
    EXPECT_NEAR(s[1], 0.1, 1e-15);
}

// No σ is ever 0: repeated abscissas without ΔX take ΔY / 3; a flat stretch with ΔY = 0 takes the
// smallest non-zero σ of the range; all zero: 1.
TEST(ModelisationSupport, IncertitudesJamaisNulles) {
    // Each case removes one more source of a usable σ. The last has neither uncertainties nor a
    // swing in Y, so the twentieth of the swing is also 0 and only the final value of 1 remains.
    struct Cas {
        std::vector<double> x, y;
        double dx, dy;
        std::vector<double> attendu;
    } cas[] = {
        {{0, 1, 1, 1, 2}, {0, 1, 5, 1, 2}, 0, 0.6, {0.2, 0.2, 0.2, 0.2, 0.2}},
        // Slopes 0, 0, 1.5, 1.5, 0: the flat points take 1.5 × 0.3 / 3.
        {{0, 1, 2, 3, 4}, {0, 0, 0, 3, 3}, 0.3, 0, {0.15, 0.15, 0.15, 0.15, 0.15}},
        {{0, 1, 2}, {5, 5, 5}, 0.3, 0, {1, 1, 1}},
        {{0, 1, 2}, {5, 5, 5}, 0, 0, {1, 1, 1}},
    };
    for (const Cas& c : cas) {
        std::vector<double> s(c.x.size());
        supportfit::CalculeIncertitudes(c.x.data(), c.y.data(), 0, static_cast<int>(c.x.size()) - 1, c.dx, c.dy,
                                        s.data());
        for (size_t i = 0; i < s.size(); ++i) {
            // Checked apart from the expected value because a σ of 0 or infinity would spoil
            // anything that divides by it.
            EXPECT_TRUE(s[i] > 0 && std::isfinite(s[i])) << i;
            EXPECT_NEAR(s[i], c.attendu[i], 1e-12) << i;
        }
    }
}

// The solver works in place with indices starting at 1: on success the right-hand side holds the
// solution and the matrix holds its own inverse. The determinant here is 18, so the system has a
// single solution.
TEST(ModelisationSupport, GaussJordanInverseEtSolution) {
    MatriceCarreMaxCoeff a{};
    ColonneReelleMaxCoeff b{};
    // [[2, 1, 0], [1, 3, 1], [0, 1, 4]] · (1, 2, 3) = (4, 10, 14)
    const double m[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)] = m[i][j];
    b[1] = 4;
    b[2] = 10;
    b[3] = 14;
    ASSERT_TRUE(supportfit::GaussJordan(a, 3, b));
    EXPECT_NEAR(b[1], 1, 1e-14);
    EXPECT_NEAR(b[2], 2, 1e-14);
    EXPECT_NEAR(b[3], 3, 1e-14);
    // The original coefficients are kept in m because a has been overwritten. Multiplying m by the
    // new a must give the identity, which checks the inverse independently of the solution.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double p = 0;
            for (int k = 0; k < 3; ++k)
                p += m[i][k] * a[static_cast<size_t>(k + 1)][static_cast<size_t>(j + 1)];
            EXPECT_NEAR(p, i == j ? 1 : 0, 1e-14);
        }
    // Only the leading block of the given order is used; the rest of the fixed-size matrix stays
    // as it was.
    EXPECT_EQ(a[4][4], 0);

    // The second row is twice the first, so no pivot is left after one elimination and the solver
    // reports failure through its return value.
    MatriceCarreMaxCoeff s{};
    ColonneReelleMaxCoeff c{};
    s[1][1] = 1;
    s[1][2] = 2;
    s[2][1] = 2;
    s[2][2] = 4;
    EXPECT_FALSE(supportfit::GaussJordan(s, 2, c));
    MatriceCarreMaxCoeff n{};
    // Comparisons with NaN are false, so a search for the largest pivot can pass over it
    // unnoticed; this too must end in a refusal.
    n[1][1] = NaN;
    EXPECT_FALSE(supportfit::GaussJordan(n, 1, c));
}

TEST(ModelisationSupport, Statistiques) {
    // Residual standard deviation √(Σr²) / (N − M).
    EXPECT_DOUBLE_EQ(supportfit::EcartType(16, 2), 2);
    // Zero degrees of freedom give 0 instead of a division by zero.
    EXPECT_EQ(supportfit::EcartType(8, 0), 0);
    EXPECT_DOUBLE_EQ(supportfit::Critere(12, 6, 2), 1);
    EXPECT_EQ(supportfit::Critere(12, 2, 2), 0);

    // The NaN counts neither in the sum nor in the number of points: the mean is 12 / 4, not 12 /
    // 5.
    const std::vector<double> y = {1, 2, 3, NaN, 6};
    // Mean 3, S = (4 + 1 + 0 + 9) / σ̄² with σ̄ = 0.5: 56.
    EXPECT_DOUBLE_EQ(supportfit::Correlation(0, y.data(), 0, 4, 0.5), 1);
    EXPECT_NEAR(supportfit::Correlation(14, y.data(), 0, 4, 0.5), std::sqrt(1 - 14.0 / 56), 1e-15);
    EXPECT_NEAR(supportfit::Correlation(14, y.data(), 0, 4, 0.5), std::sqrt(0.75), 1e-15);
    // |1 − χ²/S| above 1: the inverse.
    EXPECT_NEAR(supportfit::Correlation(56 * 5, y.data(), 0, 4, 0.5), 0.5, 1e-15);
    // The degenerate inputs have fixed answers: 0.99 for a zero mean σ, 0 for a NaN χ² or an empty
    // range (first index after the last), and 1 when all ordinates are equal and S is therefore 0.
    EXPECT_EQ(supportfit::Correlation(3, y.data(), 0, 4, 0), 0.99);
    EXPECT_EQ(supportfit::Correlation(NaN, y.data(), 0, 4, 0.5), 0);
    EXPECT_EQ(supportfit::Correlation(1, y.data(), 3, 2, 0.5), 0);
    const std::vector<double> plat = {2, 2, 2};
    EXPECT_EQ(supportfit::Correlation(1, plat.data(), 0, 2, 0.5), 1);
}

TEST(ModelisationSupport, Precisions) {
    TCollectionParametre c;
    for (const char* n : {"a", "b", "c"})
        c.AjouteParametre()->Nom = n;
    // The covariance matrix has rows for the active parameters only. With b inactive, c is the
    // second active one and reads covar[2][2], while b gets a precision of 0.
    c.Parametre(0)->Actif = true;
    c.Parametre(0)->ValeurFinal = 10;
    c.Parametre(1)->ValeurFinal = 5;
    c.Parametre(2)->Actif = true;
    c.Parametre(2)->ValeurFinal = -50000;
    MatriceCarreMaxCoeff covar{};
    covar[1][1] = 0.25;
    covar[2][2] = -0.04; // magnitude taken
    // The precision is twice the root of the variance, but at least a ten-thousandth of the value:
    // 2 × √0.25 = 1 for a, against a floor of 0.001. The zero matrix further down leaves just that
    // floor.
    supportfit::FixePrecisions(c, covar);
    EXPECT_DOUBLE_EQ(c.Parametre(0)->Precision, 1);
    EXPECT_EQ(c.Parametre(1)->Precision, 0);
    EXPECT_DOUBLE_EQ(c.Parametre(2)->Precision, 5); // |value| / 10000 wins over 0.4
    supportfit::FixePrecisions(c, MatriceCarreMaxCoeff{});
    EXPECT_DOUBLE_EQ(c.Parametre(0)->Precision, 0.001);
}

TEST(ModelisationSupport, AbscissesCourbeFinale) {
    std::vector<double> x;
    for (int i = 0; i < 200; ++i)
        x.push_back(i * 0.5);
    // A range of 40 points is refined to ten times as many abscissas, while one of 100 points
    // keeps its own count.
    EXPECT_EQ(supportfit::AbscissesCourbeFinale(x.data(), 200, 10, 49).size(), 400u);
    EXPECT_EQ(supportfit::AbscissesCourbeFinale(x.data(), 200, 0, 99).size(), 100u);
    // Reversed bounds are put back in order: the curve still runs from x[10] = 5 to x[49] = 24.5.
    const auto inverse = supportfit::AbscissesCourbeFinale(x.data(), 200, 49, 10);
    ASSERT_EQ(inverse.size(), 400u);
    EXPECT_DOUBLE_EQ(inverse.front(), 5);
    EXPECT_DOUBLE_EQ(inverse.back(), 24.5);
    // A negative bound makes the range unusable, so the whole data set is taken, not just points 0
    // to 20.
    const auto tout = supportfit::AbscissesCourbeFinale(x.data(), 200, -1, 20);
    ASSERT_EQ(tout.size(), 200u);
    EXPECT_DOUBLE_EQ(tout.back(), 99.5);
    // A missing abscissa at the start of the range is passed over, and the curve begins at the
    // next one, x[11] = 5.5.
    x[10] = NaN;
    const auto nan = supportfit::AbscissesCourbeFinale(x.data(), 200, 10, 19);
    EXPECT_DOUBLE_EQ(nan.front(), 5.5);
}

} // namespace
