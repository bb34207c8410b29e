// Period detection by level crossings and the measurements built on it.
#include "processing/mesures/detectionperiode.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {
using std::numbers::pi;

struct Echantillons {
    std::vector<double> x, y;
    // offset + amplitude·sin(2π·f·t + phase), n samples dt apart.
    Echantillons(int n, double dt, double f, double amplitude, double offset = 0, double phase = 0) {
        for (int i = 0; i < n; ++i) {
            x.push_back(i * dt);
            y.push_back(offset + amplitude * std::sin(2 * pi * f * i * dt + phase));
        }
    }
    int n() const { return static_cast<int>(y.size()); }
};
} // namespace

TEST(PeriodeDetection, TroisPeriodesEtDemieDepuisLaMoyenne) {
    // 3.5 periods of 100 points starting at the mean: 3 periods between rising crossings.
    Echantillons s(351, 0.01, 1, 1);
    TDetectionPeriode d;
    bool sens = false;
    ASSERT_TRUE(d.IsolerPeriodes(s.n(), s.y.data(), 0, s.n() - 1, sens, NaN));
    EXPECT_TRUE(sens);
    EXPECT_EQ(d.NPer, 3);
    EXPECT_NEAR(d.NF - d.NI, 300, 1);
    EXPECT_GT(d.Niveau, 0); // the extra half period lifts the mean
}

TEST(PeriodeDetection, SinusDe50HzA10kHz) {
    Echantillons s(10000, 1e-4, 50, 2.3, 0.4, 0.7);
    int n1 = 0, n2 = s.n() - 1;
    bool sens = false;
    const double f = TDetectionPeriode::E_Frequence(s.n(), s.x.data(), s.y.data(), n1, n2, sens, NaN, false);
    EXPECT_NEAR(f, 50, 50 * 1e-3);
    // Whole periods: from the first to the last crossing, a multiple of 200 points.
    EXPECT_NEAR((n2 - n1) % 200 == 0 ? 0 : std::min((n2 - n1) % 200, 200 - (n2 - n1) % 200), 0, 1);
    int a = 0, b = s.n() - 1;
    EXPECT_NEAR(TDetectionPeriode::E_Periode(s.n(), s.x.data(), s.y.data(), a, b, sens), 0.02, 0.02 * 1e-3);
    // In points.
    int c = 0, e = s.n() - 1;
    EXPECT_NEAR(TDetectionPeriode::E_Frequence(s.n(), s.x.data(), s.y.data(), c, e, sens, NaN, true),
                1 / 200.0, 1e-6);
}

TEST(PeriodeDetection, PetitSignalSurGrandDecalage) {
    // 5 V ± 20 mV: the band follows the swing, not the offset, so the periods are found.
    Echantillons s(5000, 1e-4, 50, 0.02, 5);
    int n1 = 0, n2 = s.n() - 1;
    bool sens = false;
    EXPECT_NEAR(TDetectionPeriode::E_Frequence(s.n(), s.x.data(), s.y.data(), n1, n2, sens, NaN, false), 50,
                0.05);
}

TEST(PeriodeDetection, BruitAutourDuNiveauNeCompteQuUneFois) {
    // A slow sine with a small ripple: the hysteresis keeps one crossing per period.
    std::vector<double> y;
    for (int i = 0; i < 4000; ++i)
        y.push_back(std::sin(2 * pi * i / 1000.0) + 0.005 * ((i % 2) ? 1 : -1));
    TDetectionPeriode d;
    bool sens = false;
    ASSERT_TRUE(d.IsolerPeriodes(4000, y.data(), 0, 3999, sens, NaN));
    EXPECT_EQ(d.NPer, 3);
}

TEST(PeriodeDetection, RampeEtConstante) {
    // A ramp crosses its mean once: no whole period, NI = NF = -1, frequency NaN.
    std::vector<double> rampe, x;
    for (int i = 0; i < 100; ++i) {
        rampe.push_back(i);
        x.push_back(i);
    }
    TDetectionPeriode d;
    bool sens = false;
    EXPECT_FALSE(d.IsolerPeriodes(100, rampe.data(), 0, 99, sens, NaN));
    EXPECT_EQ(d.NPer, 0);
    EXPECT_EQ(d.NI, -1);
    EXPECT_EQ(d.NF, -1);
    int n1 = 0, n2 = 99;
    EXPECT_TRUE(
        std::isnan(TDetectionPeriode::E_Frequence(100, x.data(), rampe.data(), n1, n2, sens, NaN, false)));
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(n2, 99);
    int a, b;
    EXPECT_TRUE(std::isnan(EfficaceSurPeriodes(100, rampe.data(), a, b)));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    // A constant has no crossing at all: NI and NF stay 0; the mean falls back to every point.
    std::vector<double> constante(50, 3.0);
    TDetectionPeriode c;
    EXPECT_FALSE(c.IsolerPeriodes(50, constante.data(), 0, 49, sens, NaN));
    EXPECT_EQ(c.NI, 0);
    EXPECT_EQ(c.NF, 0);
    EXPECT_EQ(MoyenneSurPeriodes(50, x.data(), constante.data(), false), 3);
    // Bounds the wrong way round, or no valid value at all.
    EXPECT_FALSE(c.IsolerPeriodes(50, constante.data(), 10, 5, sens, NaN));
    std::vector<double> vide(10, NaN);
    EXPECT_FALSE(c.IsolerPeriodes(10, vide.data(), 0, 9, sens, NaN));
    EXPECT_TRUE(std::isnan(c.Niveau));
}

TEST(PeriodeDetection, EfficaceEtMoyenneSurPeriodesEntieres) {
    Echantillons s(10000, 1e-4, 50, 2, 1, 0.3);
    int a, b;
    const double eff = EfficaceSurPeriodes(s.n(), s.y.data(), a, b);
    EXPECT_NEAR(eff, std::sqrt(1 + 2.0), 2e-3); // sqrt(offset² + A²/2)
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_NEAR(MoyenneSurPeriodes(s.n(), s.x.data(), s.y.data(), false), 1, 2e-3);
    // Invalid values are skipped, never counted.
    s.y[a + 5] = NaN;
    s.y[a + 9] = INFINITY;
    EXPECT_NEAR(EfficaceSurPeriodes(s.n(), s.y.data(), a, b), eff, 1e-2);
}

TEST(PeriodeDetection, ExtremesEtMoyennes) {
    const double v[] = {NaN, -INFINITY, 2, -3, INFINITY, 1};
    EXPECT_EQ(MaximumValeurs(6, v), INFINITY);
    EXPECT_EQ(MinimumValeurs(6, v), -INFINITY);
    const double w[] = {NaN, -INFINITY};
    EXPECT_TRUE(std::isnan(MaximumValeurs(2, w)));
    EXPECT_EQ(MinimumValeurs(2, w), -INFINITY);
    EXPECT_TRUE(std::isnan(MaximumValeurs(0, w)));
    double m, e;
    EXPECT_TRUE(MoyenneEtEfficace(v, 0, 5, m, e));
    EXPECT_DOUBLE_EQ(m, 0);
    EXPECT_DOUBLE_EQ(e, std::sqrt(14 / 3.0));
    EXPECT_FALSE(MoyenneEtEfficace(w, 0, 1, m, e));
    EXPECT_TRUE(std::isnan(m) && std::isnan(e));
}

TEST(PeriodeDetection, EchantillonsExactementSurLeNiveau) {
    // A square-like signal whose samples land exactly on the level between the two plateaus.
    std::vector<double> y;
    for (int i = 0; i < 400; ++i) {
        const int phase = i % 100;
        y.push_back(phase == 0 || phase == 50 ? 0.0 : (phase < 50 ? 1.0 : -1.0));
    }
    TDetectionPeriode d;
    bool sens = false;
    ASSERT_TRUE(d.IsolerPeriodes(400, y.data(), 0, 399, sens, 0.0));
    EXPECT_EQ(d.NPer, 3);
    EXPECT_EQ(d.NF - d.NI, 300);
}
