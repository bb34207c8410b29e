/*
 * Checks how durations are written for display, and the curve that maps a slider position to a
 * value. Duration tests run once per decimal separator: expected texts are written with a comma,
 * and AvecSeparateur adapts them to the separator under test. The curve is compared with its
 * closed formula and with its behaviour outside the accepted ranges.
 */
#include "core/base/texte/fctaffichagetemps.h"
#include "core/base/texte/fctlin.h"
#include "tests/core/nombres_separateur.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

class Temps : public ::testing::TestWithParam<char> {};

TEST_P(Temps, FullDurationWorkedExamples) {
    const char sep = GetParam();
    TSeparateurPourTest s(sep);
    struct Cas {
        long double valeur;
        const char* attendu;
    };
    // Rounding comes before the choice of units: 59.9999 becomes 60 and reads "1 min ", never "60
    // s". From one minute up, seconds are whole and the text ends with a space. The field is a
    // long double, so 230.23 without its suffix arrives with the rounding error of a double and
    // must still print the same.
    const Cas cas[] = {
        {230.23L, "3 min 50 s "}, {60, "1 min "},          {3600, "1 h 0 min "},   {1, "1 s"},
        {1.5L, "1,5 s"},          {0.0009323L, "932,3 µs"}, {0, "0"},              {-1, "-1 s"},
        {230.23, "3 min 50 s "},  {0.0009323, "932,3 µs"},  {1.5, "1,5 s"},         {0.009, "9 ms"},
        {0.25, "250 ms"},         {1.2346, "1,235 s"},      {1.2344, "1,234 s"},     {59.9999, "1 min "},
        {3661, "1 h 1 min 1 s "}, {7199.99, "2 h 0 min "},  {2e-9, "2 ns"},          {-0.0015, "-1,5 ms"},
        {1e-12, "0"},             {86400, "24 h 0 min "},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFctAffichageTemps::TempsEnComplet(c.valeur), AvecSeparateur(c.attendu, sep))
            << static_cast<double>(c.valeur);
}

TEST_P(Temps, ExactFormWithSignificantDigits) {
    const char sep = GetParam();
    TSeparateurPourTest s(sep);
    // 12.3456 ms is reduced to four digits, "12,35", whereas 12.345 s below keeps its three
    // decimals.
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(0.0123456L, 3, 4, false), AvecSeparateur("12,35 ms", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(12.345L, 3, 4, false), AvecSeparateur("12,345 s", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(0.0123456, 3, 4, false), AvecSeparateur("12,35 ms", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(12.345, 3, 4, false), AvecSeparateur("12,345 s", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(0.009, 3, 4, false), "9 ms");
    // 125.5 s is 2 min 5.5 s, and the seconds round to 6.
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(125.5, 3, 4, false), "2 min 6 s ");
}

TEST_P(Temps, SeveralSmallerUnitsWithAHighPrecision) {
    const char sep = GetParam();
    TSeparateurPourTest s(sep);
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(1.234005L, 6, 4, true), AvecSeparateur("1,234005 s", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(1.000005L, 6, 4, true), AvecSeparateur("1,000005 s", sep));
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(1.25L, 1, 4, true), AvecSeparateur("1,2 s", sep)); // half to even
    // 1.96 rounds to 2.0 with one decimal, and the useless zero is dropped.
    EXPECT_EQ(TFctAffichageTemps::TempsEnCompletEx(1.96L, 1, 4, true), "2 s");
}

INSTANTIATE_TEST_SUITE_P(Separateurs, Temps, ::testing::Values(',', '.'));

// Parameterised tests are registered under Separateurs/Temps, so this plain suite can share the
// name Temps.
TEST(Temps, NonFiniteValues) {
    EXPECT_EQ(TFctAffichageTemps::TempsEnComplet(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(TFctAffichageTemps::TempsEnComplet(std::numeric_limits<double>::infinity()), "INF");
    TSeparateurPourTest s(',');
    // 1e30 / 3600 needs an exponent: the hours keep 15 significant digits and the minutes read 0.
    EXPECT_EQ(TFctAffichageTemps::TempsEnComplet(1e30), "2,77777777777778E26 h 0 min ");
}

TEST(LinToLn, SliderCurve) {
    EXPECT_EQ(TFctLin::LinToLnClassique(0), 0);
    EXPECT_NEAR(TFctLin::LinToLnClassique(1), 1, 1e-15);
    EXPECT_NEAR(TFctLin::LinToLnClassique(0.5), 0.366, 0.0005);
    EXPECT_NEAR(TFctLin::LinToLnClassique(0.1), 0.058, 0.0005);
    EXPECT_NEAR(TFctLin::LinToLnClassique(0.5), 0.5 * (std::sqrt(3.0) - 1), 1e-15);
    // Positions outside 0..1 are brought back to the nearest end.
    EXPECT_EQ(TFctLin::LinToLnClassique(-2), 0);
    EXPECT_NEAR(TFctLin::LinToLnClassique(7), 1, 1e-15);
    // Delta is held between 1e-6 and 1e6, so zero, negative and huge values use the nearest bound.
    // Exact equality is right here, since both calls then compute with the same number.
    EXPECT_EQ(TFctLin::LinToLn(0.3, 0), TFctLin::LinToLn(0.3, 1e-6));
    EXPECT_EQ(TFctLin::LinToLn(0.3, -5), TFctLin::LinToLn(0.3, 1e-6));
    EXPECT_EQ(TFctLin::LinToLn(0.3, 1e9), TFctLin::LinToLn(0.3, 1e6));
    // Written elsewhere as 0.5 x (3^v - 1) for v in 0..1: the same curve.
    for (double v : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0})
        EXPECT_NEAR(TFctLin::LinToLnClassique(v), 0.5 * (std::pow(3.0, v) - 1), 1e-14) << v;
    // The smaller Delta, the slower the start.
    EXPECT_LT(TFctLin::LinToLn(0.5, 0.01), TFctLin::LinToLn(0.5, 0.5));
}

} // namespace
