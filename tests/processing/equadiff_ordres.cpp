// Differential equations of order 0, 1 and 2 against closed-form solutions.
#include "processing/mesures/equadiff.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {
using std::numbers::pi;
} // namespace

TEST(EquaDiff, SousPas) {
    // The number of sub-steps falls as the number of points rises: 10 for 10 points, down to 1 for
    // 1000.
    EXPECT_EQ(SousPasEquaDiff(100), 6);
    EXPECT_EQ(SousPasEquaDiff(10), 10);
    EXPECT_EQ(SousPasEquaDiff(56), 9);
    EXPECT_EQ(SousPasEquaDiff(1000), 1);
}

TEST(EquaDiff, SecondsMembres) {
    EXPECT_EQ(SecondMembre(0, 3, 2, 5, 1), 2);
    EXPECT_EQ(SecondMembre(1, 3, 2, 5, 1), 11);
    EXPECT_DOUBLE_EQ(SecondMembre(2, 0.1, 2, 1.25, 0.3), 2 * std::sin(2 * pi * 0.125 + 0.3));
    EXPECT_DOUBLE_EQ(SecondMembre(3, 0.1, 2, 1.25, 0.3), 2 * std::cos(2 * pi * 0.125 + 0.3));
    EXPECT_EQ(SecondMembre(4, 0.1, 2, 1.25, 0.3), 0);
}

TEST(EquaDiff, OrdreZero) {
    // b·y = u·X + v with b = 4 (selector 1 picks k1): y = (2t + 1)/4; y' = 0.5.
    std::vector<double> x(11), y(11), dx(11), d(11);
    // k0 is 99, a value that would give quite different ordinates if the selector picked the wrong
    // coefficient.
    ResoudreEquaDiffOrdre0(1, 1, 0, 1, 11, 99, 4, 2, 1, 0, x.data(), y.data(), dx.data(), d.data());
    for (int i = 0; i < 11; ++i) {
        EXPECT_DOUBLE_EQ(x[i], i * 0.1);
        EXPECT_DOUBLE_EQ(y[i], (2 * x[i] + 1) / 4);
        EXPECT_NEAR(d[i], 0.5, 1e-12);
        EXPECT_EQ(dx[i], x[i]);
    }
    // With selector 0 the divisor is k0 = 0: the result is filled with zeros instead of
    // infinities. The null pointers show that the abscissas and the derivative are optional.
    ResoudreEquaDiffOrdre0(0, 0, 0, 1, 11, 0, 4, 2, 1, 0, nullptr, y.data(), nullptr, nullptr);
    for (double v : y)
        EXPECT_EQ(v, 0); // k0 = 0
    std::vector<double> un(1, NaN);
    // A single point has no step to compute; it takes the start abscissa 2 and the value 3/2.
    ResoudreEquaDiffOrdre0(1, 0, 2, 5, 1, 1, 2, 3, 0, 0, un.data(), y.data(), nullptr, nullptr);
    EXPECT_EQ(un[0], 2);
    EXPECT_EQ(y[0], 1.5);
}

TEST(EquaDiff, OrdreUnDecroissanceExponentielle) {
    // y' + y = 0, y0 = 1 on [0, 1]: ends at exp(-1).
    const int N = 100;
    std::vector<double> x(N), y(N), dx(N), d(N);
    ResoudreEquaDiffOrdre1(0, 0, 1, N, 1, 1, 1, 0, 0, 0, x.data(), y.data(), dx.data(), d.data());
    // The N points include both ends, so the step is 1/99 and the last abscissa is 1.
    EXPECT_NEAR(x[N - 1], 1, 1e-12);
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(y[i], std::exp(-x[i]), 1e-10) << i;
        EXPECT_EQ(dx[i], x[i]);
    }
    // The exact derivative is -y. A three-point difference has an error near h²/6, about 2e-5 with
    // h = 1/99, which is why the tolerance is much wider than for y.
    EXPECT_NEAR(d[N / 2], -y[N / 2], 1e-4); // three-point derivative of the solution
    // Second member 3·cos(2π·t): closed form of y' + y = 3cos(ωt) with y(0) = 0.
    ResoudreEquaDiffOrdre1(3, 0, 2, N, 0, 1, 1, 3, 1, 0, x.data(), y.data(), nullptr, nullptr);
    const double w = 2 * pi;
    for (int i = 0; i < N; ++i) {
        const double t = x[i];
        // At t = 0 the bracket is 1 + 0 - 1 = 0, which agrees with the initial value.
        const double attendu = 3 / (1 + w * w) * (std::cos(w * t) + w * std::sin(w * t) - std::exp(-t));
        EXPECT_NEAR(y[i], attendu, 1e-7) << i;
    }
}

TEST(EquaDiff, OrdreUnCasDegeneres) {
    // Both arrays start at 7, so any write in the refused cases would be seen.
    std::vector<double> x(10, 7), y(10, 7);
    ResoudreEquaDiffOrdre1(0, 1, 1, 10, 1, 1, 1, 0, 0, 0, x.data(), y.data(), nullptr, nullptr);
    EXPECT_EQ(y, std::vector<double>(10, 7)); // first = last: nothing written
    ResoudreEquaDiffOrdre1(0, 0, 1, 0, 1, 1, 1, 0, 0, 0, x.data(), y.data(), nullptr, nullptr);
    EXPECT_EQ(y, std::vector<double>(10, 7));
    // Without a coefficient on y' there is nothing to integrate, and every point keeps the initial
    // 2.5 despite the second member of 4.
    ResoudreEquaDiffOrdre1(0, 0, 1, 10, 2.5, 0, 1, 4, 0, 0, x.data(), y.data(), nullptr, nullptr);
    EXPECT_EQ(y, std::vector<double>(10, 2.5)); // a = 0: the solution stays
}

TEST(EquaDiff, OrdreDeuxOscillateurAmorti) {
    // y'' + 0.4·y' + 4·y = 0, y(0) = 1, y'(0) = 0.
    const int N = 200;
    std::vector<double> x(N), y(N), dx(N), d(N);
    ResoudreEquaDiffOrdre2(1, 0, 0, 10, N, 1, 0, 0, 1, 0.4, 4, 0, 0, 0, 0, x.data(), y.data(), dx.data(),
                           d.data());
    // Half the damping gives g = 0.2, and the damped pulsation is √(4 - 0.04), about 1.99.
    const double g = 0.2, wd = std::sqrt(4 - g * g);
    for (int i = 0; i < N; ++i) {
        const double t = x[i];
        const double e = std::exp(-g * t);
        EXPECT_NEAR(y[i], e * (std::cos(wd * t) + g / wd * std::sin(wd * t)), 1e-7) << i;
        EXPECT_NEAR(d[i], -e * (g * g / wd + wd) * std::sin(wd * t), 1e-7) << i;
    }
    // Kind 3 with threshold 0 always damps with b(1 + µ): the same as kind 1 with that b.
    std::vector<double> y3(N), y1(N);
    // Here b = 0.2 and µ = 1, so b(1 + µ) = 0.4, the damping of the kind 1 run below. Doubling 0.2
    // is exact in binary, which allows exact equality of the two solutions.
    ResoudreEquaDiffOrdre2(3, 2, 0, 10, N, 1, 0, 0, 1, 0.2, 4, 1, 1, 0.5, 0, nullptr, y3.data(), nullptr,
                           nullptr);
    ResoudreEquaDiffOrdre2(1, 2, 0, 10, N, 1, 0, 0, 1, 0.4, 4, 0, 1, 0.5, 0, nullptr, y1.data(), nullptr,
                           nullptr);
    EXPECT_EQ(y3, y1);
    // Kind 2 with µ = 0 is kind 1.
    ResoudreEquaDiffOrdre2(2, 2, 0, 10, N, 1, 0, 0, 1, 0.4, 4, 0, 1, 0.5, 0, nullptr, y3.data(), nullptr,
                           nullptr);
    EXPECT_EQ(y3, y1);
}

TEST(EquaDiff, DivergenceGardeLesPointsCalcules) {
    // y'' = 100·y grows like exp(10t): past 1.7e308 the run stops with a warning.
    const int N = 100;
    // NaN marks the points never written, so the computed ones can be counted after the exception.
    std::vector<double> x(N, NaN), y(N, NaN);
    std::string message;
    HRESULT code = 0;
    try {
        // The exact solution cosh(10t) leaves the range of a double near t = 71, before the end at
        // 100. The numerical one need not stop at the same point, hence the loose limits on
        // ecrits.
        ResoudreEquaDiffOrdre2(1, 0, 0, 100, N, 1, 0, 0, 1, 0, -100, 0, 0, 0, 0, x.data(), y.data(), nullptr,
                               nullptr);
    } catch (const EOleSysError& e) {
        message = e.what();
        code = e.ErrorCode;
    }
    EXPECT_EQ(message, "Dépassement des capacités de calcul");
    EXPECT_EQ(code, CODE_AVERTISSEMENT);
    EXPECT_EQ(y[0], 1);
    int ecrits = 0;
    // The index is tested before the array is read, so the count stops at N even if no NaN is
    // left.
    while (ecrits < N && !std::isnan(y[ecrits]))
        ++ecrits;
    EXPECT_GT(ecrits, 10);
    EXPECT_LT(ecrits, N);
    for (int i = 1; i < ecrits; ++i)
        EXPECT_GT(y[i], y[i - 1]);
    // Order 1 too.
    EXPECT_EQ(MessageLeve([&] {
                  ResoudreEquaDiffOrdre1(0, 0, 1000, N, 1, 1, -10, 0, 0, 0, x.data(), y.data(), nullptr,
                                         nullptr);
              }),
              "Dépassement des capacités de calcul");
}
