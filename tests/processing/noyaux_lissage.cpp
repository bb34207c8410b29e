// Bézier smoothing, recursive filters, thresholds, window normalisation and event rates.
#include "processing/noyaux/detection.h"
#include "processing/noyaux/filtresrecursifs.h"
#include "processing/noyaux/lissagebezier.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Bézier point by de Casteljau, independent of the kernel's factored evaluation.
void DeCasteljau(std::vector<double> px, std::vector<double> py, double t, double& x, double& y) {
    // The vectors are taken by value and serve as scratch space. Each round replaces neighbours by
    // their weighted mean and shortens the list by one; going upwards, px[i + 1] is still the old
    // value. With 0, 1, 4 and t = 0.5, the rounds give 0.5, 2.5 and then 1.5. At least one point
    // is required, as the size is unsigned.
    for (size_t r = px.size() - 1; r > 0; --r)
        for (size_t i = 0; i < r; ++i) {
            px[i] = (1 - t) * px[i] + t * px[i + 1];
            py[i] = (1 - t) * py[i] + t * py[i + 1];
        }
    x = px[0];
    y = py[0];
}

// A deterministic cloud: evenly spaced abscissas and a slow wave with a faster one on top, so that
// a shifted index or a wrong segment changes the result.
struct Nuage {
    std::vector<double> x, y;
    explicit Nuage(int n) {
        for (int i = 0; i < n; ++i) {
            x.push_back(i * 0.1);
            y.push_back(std::sin(i * 0.37) + 0.3 * std::cos(i * 2.1));
        }
    }
};
} // namespace

TEST(NoyauxBezier, TailleDeSegmentEtNombreDePoints) {
    Nuage p(50);
    std::vector<double> sx(50), sy(50);
    // A segment may span at most half of the points: 26 is refused for 50 points and 25 is
    // accepted. In the last call a length of 5 also exceeds half of one point, so the message
    // shows that the number of points is checked first.
    EXPECT_EQ(MessageLeve([&] { LissageBezier(50, p.x.data(), p.y.data(), 50, sx.data(), sy.data(), 26); }),
              "Modulo trop grand");
    EXPECT_EQ(MessageLeve([&] { LissageBezier(50, p.x.data(), p.y.data(), 50, sx.data(), sy.data(), 25); }),
              "");
    EXPECT_EQ(MessageLeve([&] { LissageBezier(1, p.x.data(), p.y.data(), 1, sx.data(), sy.data(), 5); }),
              "Pas assez de points");
}

TEST(NoyauxBezier, SegmentsDe19SurCinquantePoints) {
    // Segments 0-18, 18-36 and 36-49: the shared points and both ends stay on the source.
    Nuage p(50);
    std::vector<double> sx(50), sy(50);
    LissageBezier(50, p.x.data(), p.y.data(), 50, sx.data(), sy.data(), 19);
    for (int i : {0, 18, 36, 49}) {
        EXPECT_DOUBLE_EQ(sx[i], p.x[i]) << i;
        EXPECT_DOUBLE_EQ(sy[i], p.y[i]) << i;
    }
    // Inside a segment, the Bézier curve of its control points.
    const auto segment = [&](int debut, int fin, int j, int k) {
        double x, y;
        DeCasteljau({p.x.begin() + debut, p.x.begin() + fin + 1},
                    {p.y.begin() + debut, p.y.begin() + fin + 1}, static_cast<double>(j) / (k - 1), x, y);
        return std::pair{x, y};
    };
    for (int j = 0; j < 19; ++j) {
        const auto [x, y] = segment(18, 36, j, 19);
        EXPECT_NEAR(sx[18 + j], x, 1e-13);
        EXPECT_NEAR(sy[18 + j], y, 1e-13);
    }
    // The last segment is what remains after two full ones: 14 points from 36 to 49, and so a
    // curve of lower degree.
    for (int j = 0; j < 14; ++j) {
        const auto [x, y] = segment(36, 49, j, 14);
        EXPECT_NEAR(sy[36 + j], y, 1e-13);
    }
}

TEST(NoyauxBezier, MoinsDePointsEnSortie) {
    // q != n: each segment gets q·m/T points; T = 50 + 2 shared points.
    Nuage p(50);
    // NaN marks outputs that were never written, which would reveal a gap between segments when
    // their rounded sizes do not add up to 20.
    std::vector<double> sx(20, NaN), sy(20, NaN);
    LissageBezier(50, p.x.data(), p.y.data(), 20, sx.data(), sy.data(), 19);
    EXPECT_DOUBLE_EQ(sy[0], p.y[0]);
    EXPECT_DOUBLE_EQ(sy[19], p.y[49]);
    EXPECT_DOUBLE_EQ(sy[6], p.y[18]); // first segment: 20·19/52 = 7 points
    for (double v : sy)
        EXPECT_FALSE(std::isnan(v));
    // A long signal to few points writes inside the outputs only.
    Nuage q(1000);
    // The arrays are longer than the 10 points requested, so a write past the end would replace a
    // NaN. The last requested point must still be the last of the source.
    std::vector<double> tx(12, NaN), ty(12, NaN);
    LissageBezier(1000, q.x.data(), q.y.data(), 10, tx.data(), ty.data(), 19);
    EXPECT_DOUBLE_EQ(ty[9], q.y[999]);
    EXPECT_TRUE(std::isnan(ty[10]));
}

// Consecutive segments share a point, so a length of 1 would advance by nothing and never finish.
// The call must return, with the ordinates unchanged.
TEST(NoyauxBezier, SegmentDeMoinsDeDeuxPointsNeBouclePas) {
    Nuage p(10);
    std::vector<double> sx(10), sy(10);
    LissageBezier(10, p.x.data(), p.y.data(), 10, sx.data(), sy.data(), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(sy[i], p.y[i]);
}

TEST(NoyauxBezier, PassesRepetees) {
    Nuage p(60);
    const Nuage source = p;
    std::vector<double> sx11(60), sy11(60), sx12(60), sy12(60);
    // The number of passes is capped at 11, so the two results are compared for strict equality.
    LissagesBezierRepetes(60, p.x.data(), p.y.data(), 11, sx11.data(), sy11.data());
    LissagesBezierRepetes(60, p.x.data(), p.y.data(), 12, sx12.data(), sy12.data());
    EXPECT_EQ(sy11, sy12);    // 12 passes run as 11
    EXPECT_EQ(p.y, source.y); // the caller's points are not overwritten
    // Two passes = one pass on the first pass's result.
    std::vector<double> ax(60), ay(60), bx(60), by(60), cx(60), cy(60);
    LissagesBezierRepetes(60, p.x.data(), p.y.data(), 2, ax.data(), ay.data());
    // The repeated form uses segments of 19 points, and each pass must read the complete result of
    // the previous one; hence separate arrays here.
    LissageBezier(60, p.x.data(), p.y.data(), 60, bx.data(), by.data(), 19);
    LissageBezier(60, bx.data(), by.data(), 60, cx.data(), cy.data(), 19);
    EXPECT_EQ(ay, cy);
    // With zero or negative passes nothing is written, not even a copy of the source: the 7s
    // remain.
    std::vector<double> zx(60, 7), zy(60, 7);
    LissagesBezierRepetes(60, p.x.data(), p.y.data(), 0, zx.data(), zy.data());
    LissagesBezierRepetes(60, p.x.data(), p.y.data(), -3, zx.data(), zy.data());
    EXPECT_EQ(zy, std::vector<double>(60, 7));
}

// A constant input separates the start-up from the steady state: low-pass filters must settle on
// 2, high-pass and band-pass filters on 0. Here a ≈ 16 samples, so 2000 samples leave no
// measurable trace of the start.
TEST(NoyauxFiltresRecursifs, ReponsesAUneConstante) {
    const int n = 2000;
    std::vector<double> x(n, 2.0), y(n);
    const double v = 0.01, a = 1 / (2 * std::numbers::pi * v);
    PasseBasOrdre1(n, x.data(), y.data(), v);
    // The recurrence does not start from the first sample but from a previous output of x[0] / (a
    // + 1). That makes the first output about 0.23 here, well below 2.
    EXPECT_DOUBLE_EQ(y[0], 2 * (a + 1 + a) / ((a + 1) * (a + 1)));
    EXPECT_NEAR(y[n - 1], 2, 1e-12);
    PasseBasOrdre2(n, x.data(), y.data(), v);
    EXPECT_NEAR(y[n - 1], 2, 1e-9);
    PasseHautOrdre1(n, x.data(), y.data(), v);
    EXPECT_DOUBLE_EQ(y[0], 2 * a * (1 / (a + 1)) / (a + 1));
    EXPECT_NEAR(y[n - 1], 0, 1e-12);
    PasseBandeOrdre2(n, x.data(), y.data(), 0.01, 0.02);
    EXPECT_NEAR(y[n - 1], 0, 1e-9);
    // In place.
    std::vector<double> z(x);
    // Input and output may be the same array, and the result must be bit for bit that of separate
    // arrays. A filter must therefore not read an input sample again after writing over it.
    PasseBasOrdre1(n, z.data(), z.data(), v);
    PasseBasOrdre1(n, x.data(), y.data(), v);
    EXPECT_EQ(z, y);
}

TEST(NoyauxFiltresRecursifs, PremiersEchantillonsALaMain) {
    // Band-pass of an impulse, g = 2π·0.1, c = π·0.3.
    const double x[] = {1, 0, 0};
    double y[3];
    PasseBandeOrdre2(3, x, y, 0.1, 0.2);
    // The recurrence is den · y[i] = (g + 2) · y[i-1] - y[i-2] + g · (x[i] - x[i-1]), with
    // everything before the first sample taken as 0. The impulse thus enters with +g at index 0
    // and -g at index 1, and y2 depends on earlier outputs alone.
    const double g = 2 * std::numbers::pi * 0.1, c = std::numbers::pi * 0.3, den = g + 1 + c * c;
    const double y0 = g / den, y1 = ((g + 2) * y0 - g) / den, y2 = ((g + 2) * y1 - y0) / den;
    EXPECT_DOUBLE_EQ(y[0], y0);
    EXPECT_DOUBLE_EQ(y[1], y1);
    EXPECT_DOUBLE_EQ(y[2], y2);
    // Second-order low-pass, a = 1/(2π·0.05).
    const double z[] = {1, 1};
    double w[2];
    PasseBasOrdre2(2, z, w, 0.05);
    const double a = 1 / (2 * std::numbers::pi * 0.05), r2 = std::sqrt(2.0), d = r2 * a + 1 + a * a;
    // The previous output is taken as x[0] / (a + 1), as in the first-order filter, and the one
    // before it as 0. That is why the term in a² · 1 / (a + 1) is subtracted only in the second
    // sample.
    const double w0 = ((r2 * a + 2 * a * a) / (a + 1) + 1) / d;
    EXPECT_DOUBLE_EQ(w[0], w0);
    EXPECT_DOUBLE_EQ(w[1], ((r2 * a + 2 * a * a) * w0 + 1 - a * a / (a + 1)) / d);
}

TEST(NoyauxFiltresRecursifs, FrequenceInutilisableRefusee) {
    const double x[] = {1, 2};
    double y[2];
    // NaN is neither below nor equal to 0, so a test written as v <= 0 would let it through; the
    // condition has to be that v is positive.
    for (double v : {0.0, -0.1, NaN}) {
        EXPECT_EQ(MessageLeve([&] { PasseBasOrdre1(2, x, y, v); }),
                  "La fréquence de coupure doit être positive");
        EXPECT_FALSE(MessageLeve([&] { PasseBandeOrdre2(2, x, y, v, 0.2); }).empty());
    }
}

// A value exactly on the threshold gets half of the result, 0.5 in both functions here, and the
// sign of 0 is 0. NaN passes through and is tested apart, since it never compares equal to itself.
TEST(NoyauxDetection, SeuilsEtSignes) {
    const double x[] = {-2, 0, 1, 3, NaN};
    double g[5], b[5], s[5];
    GardeAuDessusSeuil(x, g, 5, 1);
    BinaireSeuil(x, b, 5, 1);
    SigneValeurs(x, s, 5);
    const double ag[] = {0, 0, 0.5, 3}, ab[] = {0, 0, 0.5, 1}, as[] = {-1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g[i], ag[i]) << i;
        EXPECT_EQ(b[i], ab[i]) << i;
        EXPECT_EQ(s[i], as[i]) << i;
    }
    EXPECT_TRUE(std::isnan(g[4]) && std::isnan(b[4]) && std::isnan(s[4]));
}

TEST(NoyauxDetection, NormalisationParFenetre) {
    const double egaux[] = {3, 3, 3, 3};
    double s[8];
    // Equal values have no spread to divide by, so they come out as they are.
    NormalisationParFenetre(egaux, s, 4, false, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], 3);
    // Blocks of 3: {-1, 1, 0} scale 1/2; the last block is the last 3 values {2, 4, -2}, scale 1/6.
    const double x[] = {-1, 1, 0, 2, 4, -2};
    // The scale is one over the spread of the block, and the values are not centred: the first
    // block spans -1 to 1, so -1 becomes -0.5.
    NormalisationParFenetre(x, s, 6, false, 3);
    const double attendu[] = {-0.5, 0.5, 0, 2 / 6.0, 4 / 6.0, -2 / 6.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(s[i], attendu[i]) << i;
    // Monotone: the output never moves against the input.
    const double m[] = {0, 1, 0.5, 3, 2.5, -1, 0};
    // Each block has its own scale, so a rise across a boundary could become a fall when the next
    // scale is smaller. Seven values in blocks of 2 also leave an incomplete last block.
    NormalisationParFenetre(m, s, 7, true, 2);
    for (int i = 1; i < 7; ++i) {
        if (m[i] > m[i - 1]) {
            EXPECT_GE(s[i], s[i - 1]) << i;
        }
        if (m[i] < m[i - 1]) {
            EXPECT_LE(s[i], s[i - 1]) << i;
        }
    }
    // The single window spans -2 to 4, hence a division by 6 for every value.
    NormalisationParFenetre(x, s, 6, false, 0); // no length: one window
    EXPECT_DOUBLE_EQ(s[4], 4 / 6.0);
}

TEST(NoyauxDetection, FrequenceCardiaqueDUnTrainDImpulsions) {
    // Pulses 0.8 s apart (75 per minute), sampled every 10 ms, each 50 ms long.
    std::vector<double> t, s;
    // The signal is already high at the first sample, and this counts as a pulse: the first one is
    // reported at time 0.
    for (int i = 0; i < 1000; ++i) {
        t.push_back(i * 0.01);
        s.push_back(i % 80 < 5 ? 1.0 : 0.0);
    }
    std::vector<double> temps(1000), freq(1000);
    double premier = -1;
    const int nb = FrequenceParImpulsions(t.data(), s.data(), temps.data(), premier, 3, 1000, freq.data());
    EXPECT_EQ(premier, 0);
    ASSERT_GE(nb, 2);
    // A rate is 60 times the number of intervals in a group over its duration: 60 × 3 / 2.4 = 75.
    for (int i = 0; i < nb; ++i)
        EXPECT_NEAR(freq[i], 75, 1e-9);
    EXPECT_NEAR(temps[0], 2.4, 1e-12); // third interval closes the first group of 3
    // One pulse only: no rate at all, whatever the group.
    std::vector<double> un(1000, 0.0);
    // A rate needs an interval, hence two pulses; the count of 0 tells the caller that the output
    // arrays hold nothing usable.
    un[10] = 1;
    EXPECT_EQ(FrequenceParImpulsions(t.data(), un.data(), temps.data(), premier, 4, 1000, freq.data()), 0);
    // Two pulses: the group shrinks but one rate is all there is.
    un[90] = 1;
    EXPECT_EQ(FrequenceParImpulsions(t.data(), un.data(), temps.data(), premier, 2, 1000, freq.data()), 1);
}

TEST(NoyauxDetection, FrequenceRespiratoireDesTransitions) {
    // Starts high; a breath every 4 s (15 per minute): only falls count.
    std::vector<double> t, s;
    for (int i = 0; i < 2000; ++i) {
        t.push_back(i * 0.01);
        s.push_back((i % 400) < 200 ? 1.0 : 0.0);
    }
    std::vector<double> temps(2000), freq(2000);
    double premier = -1;
    // Falls occur at samples 200, 600, 1000, 1400 and 1800, the first at 2.0 s. Five falls bound
    // four intervals of 4 s, each giving 60 / 4 = 15; counting rises as well would double the
    // rate.
    const int nb = FrequenceParTransitions(t.data(), s.data(), temps.data(), premier, 1, 2000, freq.data());
    EXPECT_EQ(premier, 2.0);
    ASSERT_EQ(nb, 4);
    for (int i = 0; i < nb; ++i)
        EXPECT_NEAR(freq[i], 15, 1e-9);
}
