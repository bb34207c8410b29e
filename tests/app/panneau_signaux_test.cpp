// Output signals of the card preparation: waveform samples, and the timing of permanent outputs and
// of user curves on the 200 ns grid of the outputs.
#include "app/main/preparationcarte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(PanneauSignaux, CarreRapportCycliqueHautAuDebutDeChaquePeriode) {
    // 1000 samples over 2 periods give 500 samples a period; a 25 % duty cycle keeps the first 125
    // of them high, hence 0 to 124 and 500 to 624.
    const TSignalSortie s = SignalSortie(TS_Carre, 1000, 2, -5, 5, 25, 1e-3);
    ASSERT_EQ(s.Y.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        const bool haut = (i >= 0 && i <= 124) || (i >= 500 && i <= 624);
        EXPECT_DOUBLE_EQ(s.Y[static_cast<size_t>(i)], haut ? 5.0 : -5.0) << "échantillon " << i;
    }
    // Abscissae are index times step from zero, so the last one is 0.999 s, one step short of the
    // full second.
    EXPECT_DOUBLE_EQ(s.X[999], 999 * 1e-3);
}

TEST(PanneauSignaux, FormesDOndeEntreLesNiveaux) {
    const int c = 400, b = 2;
    const double bas = -2, haut = 6;
    struct Cas {
        TTypeSortie type;
        // Expected shape at sample i, as a fraction of the span from bas to haut. The 400 and 200
        // written in the lambdas repeat c and c / b, so they must change together.
        double (*g)(int i);
    };
    const Cas cas[] = {
        {TS_Sinus, [](int i) { return (std::sin(2 * 2 * std::numbers::pi * i / 400) + 1) / 2; }},
        {TS_Triangle, [](int i) { return std::asin(std::sin(2 * 2 * std::numbers::pi * i / 400)) / std::numbers::pi + 0.5; }},
        {TS_Rampe, [](int i) { return (i % 200) / 200.0; }},
        {TS_Constante, [](int) { return 0.0; }},
    };
    for (const Cas& k : cas) {
        const TSignalSortie s = SignalSortie(k.type, c, b, bas, haut, 50, 1e-4);
        ASSERT_EQ(s.Y.size(), static_cast<size_t>(c));
        // The ramp's last sample of a period is 199/200 of the span, 5.96 here: it drops back
        // without reaching haut. A constant output sits at bas.
        for (int i = 0; i < c; ++i)
            EXPECT_NEAR(s.Y[static_cast<size_t>(i)], bas + k.g(i) * (haut - bas), 1e-12)
                << "forme " << k.type << " échantillon " << i;
    }
    // The triangle peaks at a quarter period and the sine too; the ramp restarts each period.
    const TSignalSortie t = SignalSortie(TS_Triangle, c, b, bas, haut, 50, 1e-4);
    EXPECT_NEAR(t.Y[50], haut, 1e-12);
    EXPECT_NEAR(t.Y[150], bas, 1e-12);
    const TSignalSortie r = SignalSortie(TS_Rampe, c, b, bas, haut, 50, 1e-4);
    EXPECT_DOUBLE_EQ(r.Y[200], bas);
}

TEST(PanneauSignaux, PeriodesPlusNombreusesQueLesPointsNeDivisentPasParZero) {
    // In integers 3 / 10 is 0, so a period holds no whole sample; the square wave must then stay
    // high throughout.
    const TSignalSortie s = SignalSortie(TS_Carre, 3, 10, 0, 1, 50, 1);
    ASSERT_EQ(s.Y.size(), 3u);
    for (double y : s.Y) EXPECT_DOUBLE_EQ(y, 1.0);
    // Zero points give an empty signal.
    EXPECT_TRUE(SignalSortie(TS_Sinus, 0, 1, 0, 1, 50, 1).Y.empty());
}

TEST(PanneauSignaux, SortiePermanenteSurLaGrilleDesSorties) {
    struct Cas {
        double frequence;
        int ticks;
        int points;
    };
    // At 1000 Hz, 1 ms holds 5000 ticks of 200 ns, one a point. At 10 Hz, the 500000 ticks are
    // taken 122 at a time: 4098.36, rounded to 4098 points.
    for (const Cas& k : {Cas{1000, 1, 5000}, Cas{10, 122, 4098}}) {
        const TCadenceSortie c = CadenceSortiePermanente(k.frequence);
        EXPECT_TRUE(c.Permanent);
        EXPECT_EQ(c.Periodes, 1);
        EXPECT_NEAR(c.Te, k.ticks * 200e-9, 1e-15) << k.frequence << " Hz";
        EXPECT_EQ(c.Points, k.points) << k.frequence << " Hz";
    }
}

TEST(PanneauSignaux, CourbeUtilisateurLimiteeA16384Intervalles) {
    // 20001 points over 2 s: the period comes from 16384 intervals, not 20000.
    const TCadenceSortie c = CadenceSortieUtilisateur(0, 2, 20001, false, false);
    // 2 s / 16384 is 122.07 µs, or 610.35 ticks, rounded to 610. The period becomes 122 µs and the
    // curve 16393 intervals, so 16394 points: rounding the period down can exceed 16384.
    const int ticks = static_cast<int>(std::lround(2.0 / 16384 / 200e-9));
    EXPECT_NEAR(c.Te, ticks * 200e-9, 1e-15);
    EXPECT_EQ(c.Points, static_cast<int>(std::lround(2.0 / c.Te)) + 1);
    // The output's own curve keeps its point count.
    EXPECT_EQ(CadenceSortieUtilisateur(0, 2, 20001, true, true).Points, 20001);
    EXPECT_TRUE(CadenceSortieUtilisateur(0, 2, 20001, true, true).Permanent);
}

} // namespace
