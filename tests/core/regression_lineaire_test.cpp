// Averaged linear regression: the fit after each sample, NaN samples, vertical chords, long runs.
#include "core/base/numerique/linearmoyennationregression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
struct Ajustement {
    double a, b, r;
};
Ajustement Ajoute(TLinearMoyennationRegression& l, double x, double y) {
    Ajustement f{};
    l.Calcul(f.a, f.b, x, y, f.r);
    return f;
}
} // namespace

TEST(RegressionLineaire, AjustementApresChaquePoint) {
    TLinearMoyennationRegression l;
    l.Init();
    // One sample gives nothing yet.
    Ajustement f = Ajoute(l, 0, 0);
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 0);
    EXPECT_EQ(f.r, 0);
    f = Ajoute(l, 1, 2);
    EXPECT_DOUBLE_EQ(f.a, 2);
    EXPECT_DOUBLE_EQ(f.b, 0);
    EXPECT_DOUBLE_EQ(f.r, 0);
    // (0,0) (1,1) (2,4) by hand: chords of slopes 1, then 2 and 3; intercepts 0, 0 and -2.
    l.Init();
    Ajoute(l, 0, 0);
    Ajoute(l, 1, 1);
    f = Ajoute(l, 2, 4);
    EXPECT_DOUBLE_EQ(f.a, 2.0);
    EXPECT_DOUBLE_EQ(f.b, -2.0 / 3.0);
    EXPECT_NEAR(f.r, (2.0 / 3 + 1.0 / 3 + 2.0 / 3) / 3 / std::sqrt(5.0), 1e-12);
}

TEST(RegressionLineaire, NaNNeCompteParEtRendLaMoyenneCourante) {
    TLinearMoyennationRegression l;
    Ajoute(l, 0, 1);
    const Ajustement avant = Ajoute(l, 1, 3);
    const Ajustement f = Ajoute(l, 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(f.a, avant.a);
    EXPECT_DOUBLE_EQ(f.b, avant.b);
    EXPECT_EQ(f.r, 1.0);
    EXPECT_EQ(l.NbPoint(), 2);
    // Before any chord the averages are 0.
    TLinearMoyennationRegression vide;
    const Ajustement g = Ajoute(vide, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(g.a, 0);
    EXPECT_EQ(g.b, 0);
    EXPECT_EQ(g.r, 1.0);
}

TEST(RegressionLineaire, AbscissesToutesEgalesDonnentUnePenteNulle) {
    TLinearMoyennationRegression l;
    Ajustement f{};
    for (int i = 0; i < 20; ++i)
        f = Ajoute(l, 3.0, i * 0.5);
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 0);
}

// A straight line is found exactly whatever the number of samples: below 500 every sample takes
// part, beyond only one in h; past the 10000 samples the fit was sized for, the arrays grow.
TEST(RegressionLineaire, DroiteExacteAvecEchantillonnageEtAuDelaDeLaTaillePrevue) {
    for (int n : {3, 499, 501, 1200, 12000}) {
        SCOPED_TRACE(n);
        TLinearMoyennationRegression l;
        Ajustement f{};
        for (int i = 0; i < n; ++i)
            f = Ajoute(l, i * 0.001, 3.0 * i * 0.001 + 1.0);
        EXPECT_NEAR(f.a, 3.0, 1e-9);
        EXPECT_NEAR(f.b, 1.0, 1e-9);
        EXPECT_NEAR(f.r, 0.0, 1e-9);
        EXPECT_EQ(l.NbPoint(), n);
    }
}

TEST(RegressionLineaire, UnPointHorsDeLaDroiteEloigneLaDistanceMoyenne) {
    TLinearMoyennationRegression l;
    Ajustement f{};
    for (int i = 0; i < 50; ++i)
        f = Ajoute(l, i, 2.0);
    EXPECT_NEAR(f.r, 0, 1e-12);
    f = Ajoute(l, 50, 12.0);
    EXPECT_GT(f.a, 0);
    EXPECT_GT(f.r, 0.1);
}
