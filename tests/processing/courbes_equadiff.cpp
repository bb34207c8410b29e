// Differential equations solved into document curves.
#include "processing/courbes/traitementcourbe2d.h"
#include "tests/processing/courbes_document.h"

#include <cmath>

namespace {

class CourbesEquaDiff : public DocumentCourbes {
public:
    ComPtr<TTraitementCourbe2D> t = TExceptionCOM::Create<TTraitementCourbe2D>();
    ComPtr<ICourbe2D> Zeros(int n) { return Courbe(std::vector<double>(n, 0), std::vector<double>(n, 0)); }
};

TEST_F(CourbesEquaDiff, OrdresZeroUnDeuxContreLesSolutionsExactes) {
    // 2·y = 3: y = 1.5 everywhere, derivative 0.
    auto s = Zeros(11), d = Zeros(11);
    OleCheck(t->EquaDiffOrdre0(0, 0, s.Get(), d.Get(), 0, 1, 11, 2, 5, 3, 0, 0));
    for (double v : Y(s))
        EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_NEAR(X(s)[10], 1, 1e-12);
    for (double v : Y(d))
        EXPECT_NEAR(v, 0, 1e-12);

    // y' + y = 0, y(0) = 1: exp(-t); the derivative curve receives -exp(-t).
    OleCheck(t->EquaDiffOrdre1(0, 0, s.Get(), d.Get(), 0, 1, 11, 1, 1, 1, 0, 0, 0));
    const std::vector<double> x = X(s), y = Y(s), dy = Y(d);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], std::exp(-x[i]), 1e-8) << i;
    EXPECT_NEAR(y.back(), std::exp(-1.0), 1e-8);
    EXPECT_EQ(X(d), x);
    EXPECT_NEAR(dy[5], -std::exp(-x[5]), 5e-3);

    // y'' + y = 0, y(0) = 1, y'(0) = 0: cos t, derivative -sin t; 200 points on [0, 2π].
    auto s2 = Zeros(200), d2 = Zeros(200);
    OleCheck(t->EquaDiffOrdre2(1, 0, s2.Get(), d2.Get(), 0, 2 * M_PI, 200, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0));
    const std::vector<double> x2 = X(s2), y2 = Y(s2), v2 = Y(d2);
    for (size_t i = 0; i < x2.size(); ++i) {
        EXPECT_NEAR(y2[i], std::cos(x2[i]), 1e-6) << i;
        EXPECT_NEAR(v2[i], -std::sin(x2[i]), 1e-6) << i;
    }

    // Forced, undamped: y'' + 4y = 4 from rest gives 1 - cos 2t.
    OleCheck(t->EquaDiffOrdre2(1, 0, s2.Get(), nullptr, 0, 3, 200, 0, 0, 0, 1, 0, 4, 0, 4, 0, 0));
    for (size_t i = 0; i < 200; i += 20)
        EXPECT_NEAR(Y(s2)[i], 1 - std::cos(2 * X(s2)[i]), 1e-6);
}

TEST_F(CourbesEquaDiff, DivergenceGardeLesPointsCalcules) {
    // y' = 1000·y from y(0) = 1 overflows long before t = 10; the points before stay written.
    auto s = Zeros(100);
    HRESULT hr = t->EquaDiffOrdre1(0, 0, s.Get(), nullptr, 0, 10, 100, 1, 1, -1000, 0, 0, 0);
    EXPECT_EQ(hr, CODE_AVERTISSEMENT);
    EXPECT_EQ(Echec(hr), "Dépassement des capacités de calcul");
    const std::vector<double> x = X(s), y = Y(s);
    EXPECT_EQ(y[0], 1);
    EXPECT_NEAR(x[1], 10.0 / 99, 1e-12);
    EXPECT_TRUE(std::isfinite(y[1]) && y[1] > y[0]);
    EXPECT_GT(y[5], 1e100);
    EXPECT_EQ(y[99], 0) << "points after the overflow are left as they were";

    // Second order too.
    auto s2 = Zeros(100);
    hr = t->EquaDiffOrdre2(1, 0, s2.Get(), nullptr, 0, 10, 100, 1, 0, 0, 1, 0, -1e6, 0, 0, 0, 0);
    EXPECT_EQ(Echec(hr), "Dépassement des capacités de calcul");
    EXPECT_EQ(Y(s2)[0], 1);
    EXPECT_GT(Y(s2)[3], 1);
}

TEST_F(CourbesEquaDiff, CasLimites) {
    auto s = Courbe({7, 7}, {7, 7});
    // Equal bounds and no points: nothing written, no error.
    OleCheck(t->EquaDiffOrdre1(0, 0, s.Get(), nullptr, 1, 1, 2, 1, 1, 1, 0, 0, 0));
    OleCheck(t->EquaDiffOrdre2(1, 0, s.Get(), nullptr, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(Y(s), (std::vector<double>{7, 7}));
    EXPECT_EQ(Echec(t->EquaDiffOrdre1(0, 0, nullptr, nullptr, 0, 1, 2, 1, 1, 1, 0, 0, 0)),
              "Pas de courbe à traiter");
    // A solution curve shorter than asked grows to the number of points.
    OleCheck(t->EquaDiffOrdre1(0, 0, s.Get(), nullptr, 0, 1, 5, 1, 1, 1, 0, 0, 0));
    EXPECT_EQ(Y(s).size(), 5u);
}

} // namespace
