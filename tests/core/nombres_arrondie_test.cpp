/*
 * Checks the texts TFctArrondie gives for numbers in engineering notation (exponents in steps of
 * three) and hybrid notation (plain decimals inside a range, engineering outside it), along with
 * its power and graduation helpers. Applique stores the settings that Notation, the mantissa for a
 * forced power and the hybrid form of QuelPuissance then work from, so tests call it before them;
 * NotationIngenieur and NotationHybride take their precision as arguments. Worked examples run
 * with both decimal separators. Random values are read back within their rounding error, and a
 * hash over a wide sweep catches a change in any of its texts.
 */
#include "core/base/texte/fctarrondie.h"
#include "tests/core/nombres_separateur.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The parameter is the decimal separator. The plain TEST(Arrondie, ...) cases further down share
// the name but not this fixture, and set up their own separator where they need one.
class Arrondie : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override { sep_ = std::make_unique<TSeparateurPourTest>(GetParam()); }
    // Expected texts are written with a comma; this puts the separator under test in its place.
    std::string Attendu(const char* francais) const { return AvecSeparateur(francais, GetParam()); }
    std::unique_ptr<TSeparateurPourTest> sep_;
    // A new object for each test, so settings made by Applique do not carry over to the next.
    TFctArrondie f;
};

struct CasIngenieur {
    // Where long double is wider than double, 1234.5678L and 1234.5678 are different values, the
    // second carrying the double's rounding error. The table lists several numbers both ways and
    // expects the same text.
    long double valeur;
    int chiffres;
    bool garderZeros;
    const char* attendu;
};

TEST_P(Arrondie, EngineeringNotationWorkedExamples) {
    // 0.0123456 becomes 12.3456E-3, then 12,35E-3 with four digits. With fewer digits than the
    // integer part has, zeros fill in: 123456 is 123.456E3 and gives 120E3 with two digits. A
    // carry can change the power: 999.99999 rounds to 1000 and is written 1E3.
    const CasIngenieur cas[] = {
        {1234.5678L, 4, false, "1,235E3"},
        {0.0123456L, 4, false, "12,35E-3"},
        {0.5L, 4, false, "500E-3"},
        {999.99999L, 4, false, "1E3"},
        {0.9999999L, 4, false, "1"},
        {1, 4, false, "1"},
        {0, 4, false, "0"},
        {-0.000001234L, 3, false, "-1,23E-6"},
        {2.5L, 4, true, "2,500"},
        {123456, 2, false, "120E3"},
        {123456, 1, false, "100E3"},
        {12.5L, 2, false, "12"},
        // Half to even on the decimals whatever the parity of the integer part, then the carry.
        {13.5L, 2, false, "13"},
        {12.6L, 2, false, "13"},
        // Stored as doubles, as the callers pass them.
        {1234.5678, 4, false, "1,235E3"},
        {0.0123456, 4, false, "12,35E-3"},
        {0.5, 4, false, "500E-3"},
        {-0.000001234, 3, false, "-1,23E-6"},
        {0.001, 4, false, "1E-3"},
        {1000, 4, false, "1E3"},
        {999.9, 4, false, "999,9"},
        {995000, 2, false, "1E6"}, // the cap to 2 digits carries into the next power
        {-1234.5678L, 4, true, "-1,235E3"},
        {1e-15, 3, false, "1E-15"},
        {1.5e300, 3, false, "1,5E300"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(f.NotationIngenieur(c.valeur, c.chiffres, c.garderZeros, true, 0), Attendu(c.attendu))
            << static_cast<double>(c.valeur) << " with " << c.chiffres << " digits";
}

TEST_P(Arrondie, EngineeringNotationForcedPowerAndGeneralForm) {
    // A digit count of -2 turns rounding off and gives the plain form, without a power.
    EXPECT_EQ(f.NotationIngenieur(1234.5678L, -2, false, true, 0), Attendu("1234,5678"));
    // The last argument forces the power, and the text leaves it out: the caller has to show the
    // E-3 elsewhere.
    EXPECT_EQ(f.NotationIngenieur(0.0025L, 4, false, true, -3), Attendu("2,5")); // 0.0025 in thousandths
    EXPECT_EQ(f.NotationIngenieur(2500, 4, false, true, 3), Attendu("2,5"));
    EXPECT_EQ(f.NotationIngenieurSansArrondi(1.0L / 3.0L, true, false), Attendu("0,333333333333333"));
    EXPECT_EQ(f.NotationIngenieur(std::numeric_limits<double>::quiet_NaN(), 4, false, true, 0), "NAN");
    EXPECT_EQ(f.NotationIngenieur(-std::numeric_limits<double>::infinity(), 4, false, true, 0), "-INF");
}

TEST_P(Arrondie, NotationAppliesZeroThresholdAndPrecisions) {
    // In order: the notation (0 engineering, 1 hybrid), whether trailing zeros are kept, the
    // engineering digits, the hybrid decimals, the powers of ten that bound the hybrid range, and
    // the threshold under which a value is written 0. SettingsReadBack checks this order.
    f.Applique(0, false, 4, 3, -3, 4, 1e-16);
    EXPECT_EQ(f.Notation(1e-17L, false, 0, true, false, -1, 0), "0");
    EXPECT_EQ(f.Notation(-1e-17L, false, 0, true, false, -1, 0), "0");
    EXPECT_EQ(f.Notation(1234.5678L, false, 0, true, false, -1, 0), Attendu("1,235E3"));
    EXPECT_EQ(f.Notation(2.5L, false, 0, true, false, -1, -1), Attendu("2,500")); // aAvecZero
    // A precision of 2 replaces the four digits set by Applique; the -1 of the calls above leaves
    // them in force.
    EXPECT_EQ(f.Notation(1234.5678L, false, 0, true, false, 2, 0), Attendu("1,2E3"));
    // Forced power with the precision forced to two: 5 digits, not 2.
    EXPECT_EQ(f.Notation(1.23456789L, true, 0, true, true, -1, 0), Attendu("1,2346"));
    std::string t;
    EXPECT_EQ(f.Notation_AvecPrecision(0.0123456, 3, 0, &t), S_OK);
    EXPECT_EQ(t, Attendu("12,3E-3"));
    // With a type that is neither 0 nor 1 the text is empty, even for zero.
    f.Applique(2, false, 4, 3, -3, 4, 1e-16);
    EXPECT_EQ(f.Notation(1234.5678L, false, 0, true, false, -1, 0), "");
    EXPECT_EQ(f.Notation(0, false, 0, true, false, -1, 0), "");
}

struct CasHybride {
    long double valeur;
    // The thresholds are powers of ten: -3 and 4 keep plain decimals from 0.001 to 10000.
    int seuilMin, seuilMax, decimales;
    const char* attendu;
};

TEST_P(Arrondie, HybridNotationWorkedExamples) {
    // The bounds are compared in single precision, which decides values lying right on them. 0.001
    // as a float is about 0.00100000005, so the double 0.001 falls below it and gives 1E-3; 0.01
    // as a float is slightly under 0.01, so that value stays plain. 1e11 as a float is
    // 99999997952, so 1e11 is above the range.
    const CasHybride cas[] = {
        {12.3456L, -3, 4, 3, "12,346"},
        {12.5L, -3, 4, 3, "12,5"},
        {123456, -3, 4, 3, "123,456E3"},
        {0.0001L, -3, 4, 3, "100E-6"},
        {0.0001, -3, 4, 3, "100E-6"},
        // Single-precision thresholds.
        {0.001, -3, 4, 3, "1E-3"},
        {0.01, -2, 4, 3, "0,01"},
        {1e11, -3, 11, 3, "100E9"},
        {1e12, -3, 12, 3, "1E12"},
        {1e13, -3, 13, 3, "10E12"},
        {1e15, -3, 15, 3, "1E15"},
        {1e9, -3, 11, 3, "1000000000"},
        {-12.3456L, -3, 4, 3, "-12,346"},
        {12.0005L, -3, 4, 3, "12,001"}, // fixed form: half away from zero
        {2.5L, -3, 4, 0, "3"},
        {12.3456L, -3, 4, -2, "12,3456"},
        {0, -3, 4, 3, "0"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(f.NotationHybride(c.valeur, c.decimales, c.seuilMin, c.seuilMax, false, 0, false, 0),
                  Attendu(c.attendu))
            << static_cast<double>(c.valeur);
    // A last argument of -1 keeps the trailing zeros although the flag before it is false.
    EXPECT_EQ(f.NotationHybride(12.5L, 3, -3, 4, false, 0, false, -1), Attendu("12,500"));
}

TEST_P(Arrondie, HybridNotationThroughNotation) {
    f.Applique(1, false, 4, 3, -3, 4, 1e-16);
    EXPECT_EQ(f.Notation(12.3456L, false, 0, true, false, -1, 0), Attendu("12,346"));
    EXPECT_EQ(f.Notation(123456, false, 0, true, false, -1, 0), Attendu("123,456E3"));
    EXPECT_EQ(f.Notation(0.0001L, false, 0, true, false, -1, 0), Attendu("100E-6"));
    // Forced power: the mantissa for 10^3, with and without the power written.
    EXPECT_EQ(f.Notation(12345.678L, true, 3, true, false, -1, 0), Attendu("12,346E3"));
    EXPECT_EQ(f.Notation(12345.678L, true, 3, false, false, -1, 0), Attendu("12,346"));
    EXPECT_EQ(f.Notation(-12345.678L, true, 3, false, false, -1, 0), Attendu("-12,346"));
}

TEST_P(Arrondie, MantissaForAForcedPower) {
    // The range set here, up to 10^4, is what makes the mantissa of 123456789 below too large for
    // the plain form.
    f.Applique(1, false, 4, 3, -3, 4, 1e-16);
    EXPECT_EQ(f.NotationAvecPuissanceP(0.0025L, -3, 2, false, true), Attendu("2,5E-3"));
    EXPECT_EQ(f.NotationAvecPuissanceP(0.0025L, -3, 2, true, false), Attendu("2,50"));
    EXPECT_EQ(f.NotationAvecPuissanceP(0.0000001L, -3, 2, false, true), "0"); // nothing left: no power
    EXPECT_EQ(f.NotationAvecPuissanceP(1999.9999L, 3, 2, false, false), "2"); // carry of the decimals
    EXPECT_EQ(f.NotationAvecPuissanceP(1234.5L, 0, -2, false, true), Attendu("1234,5E0")); // written even for 0
    EXPECT_EQ(f.NotationAvecPuissanceP(1234.5L, 0, -2, false, false), Attendu("1234,5"));
    EXPECT_EQ(f.NotationAvecPuissanceP(1234.5L, 3, -2, false, true), Attendu("1,2345E3"));
    EXPECT_EQ(f.NotationAvecPuissanceP(1.234e19L, 0, 2, false, false), Attendu("1,23E19"));
    EXPECT_EQ(f.NotationAvecPuissanceP(-1.234e19L, 0, 2, false, false), Attendu("-1,23E19"));
    // An integer part beyond the hybrid range keeps its value: mantissa and exponent.
    EXPECT_EQ(f.NotationAvecPuissanceP(123456789, 3, 2, false, false), Attendu("123,46E3"));
    // 123456789 / 10^3 is 123456.789, above 10^4, so the mantissa is itself written 123,46E3. Here
    // the forced 3 is added and gives E6; in the line before it is left out, so the E3 is relative
    // to the forced power.
    EXPECT_EQ(f.NotationAvecPuissanceP(123456789, 3, 2, false, true), Attendu("123,46E6"));
}

INSTANTIATE_TEST_SUITE_P(Separateurs, Arrondie, ::testing::Values(',', '.'));

TEST(QuelPuissance, PowerThatBringsTheValueIntoOneToAThousand) {
    TFctArrondie f;
    // The result is the power to multiply by, the opposite of the exponent written: 12345 x 10^-3
    // is 12.345, and -1e-7 x 10^9 is -100. Zero, NaN and infinities give 0.
    EXPECT_EQ(f.QuelPuissance(12345, false), -3);
    EXPECT_EQ(f.QuelPuissance(0.01, false), 3);
    EXPECT_EQ(f.QuelPuissance(0, false), 0);
    EXPECT_EQ(f.QuelPuissance(999.9, false), 0);
    EXPECT_EQ(f.QuelPuissance(1000, false), -3);
    EXPECT_EQ(f.QuelPuissance(-1e-7, false), 9);
    EXPECT_EQ(f.QuelPuissance(std::numeric_limits<double>::infinity(), false), 0);
    EXPECT_EQ(f.QuelPuissance(std::numeric_limits<double>::quiet_NaN(), false), 0);
    f.Applique(1, false, 4, 3, -3, 4, 1e-16);
    EXPECT_EQ(f.QuelPuissance(12345, true), -3); // above 10^4
    EXPECT_EQ(f.QuelPuissance(1234, true), 0);   // inside the hybrid range
    EXPECT_EQ(f.QuelPuissance(1234, false), -3);
    // 0.01 lies inside the hybrid range, so no scaling is asked for, where the plain call above
    // gave 3.
    EXPECT_EQ(f.QuelPuissance(0.01, true), 0);
}

TEST(Graduation, TenthsAndQuarters) {
    TFctArrondie f;
    struct Cas {
        long double v;
        int mode;
        long double dixieme, quart;
    };
    // Tenths step by the leading digit (200, 300), quarters through 1, 2.5, 5 and 10 times a power
    // of ten. Mode 0 goes to the next step above, even from a value on a step (200 gives 300);
    // mode 1 goes down but keeps such a value (25 stays 25 in quarters); mode 2 takes the nearest;
    // mode 3 moves away from zero, -230 giving -300. Zero stays 0.
    const Cas cas[] = {
        {230, 0, 300, 250},   {230, 1, 200, 100},   {200, 0, 300, 250},  {-230, 0, -200, -100},
        {-230, 1, -300, -250}, {0.37, 0, 0.4, 0.5},  {0.37, 1, 0.3, 0.25}, {880, 0, 900, 1000},
        {880, 1, 800, 500},   {25, 0, 30, 50},      {25, 1, 20, 25},      {230, 3, 300, 250},
        {-230, 3, -300, -250}, {0, 0, 0, 0},         {0.23, 0, 0.3, 0.25}, {1000, 0, 2000, 2500},
        {0.001, 1, 0.001, 0.001}, {230, 2, 200, 250}, {250, 2, 300, 250},  {880, 2, 900, 1000},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(static_cast<double>(f.AuDixieme(c.v, c.mode)), static_cast<double>(c.dixieme))
            << static_cast<double>(c.v) << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(static_cast<double>(f.AuQuart(c.v, c.mode)), static_cast<double>(c.quart))
            << static_cast<double>(c.v) << " mode " << c.mode;
    }
}

TEST(Graduation, BadModeRaises) {
    TFctArrondie f;
    try {
        f.AuQuart(12, 4);
        // Without this line the test would pass when no exception is thrown, since the check on
        // the text sits in the handler.
        FAIL();
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Erreur dans TFctArrondie.AuQuart : 3");
    }
    EXPECT_THROW(f.AuDixieme(12, -1), EOleSysError);
}

TEST(Arrondie, SettingsReadBack) {
    TFctArrondie f;
    // -9 is a value no check below expects, so an output left unwritten shows up.
    int32_t type = -9, ing = -9, hyb = -9, mn = -9, mx = -9;
    int16_t zero = -9;
    f.RecupereParametreNotation(type, zero, ing, hyb, mn, mx);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(ing, 0);
    EXPECT_EQ(f.FSeuilZero, 1e-16);
    f.Applique(1, true, 4, 3, -3, 4, 1e-12);
    f.RecupereParametreNotation(type, zero, ing, hyb, mn, mx);
    EXPECT_EQ(type, 1);
    // A flag set to true reads back as -1, not 1.
    EXPECT_EQ(zero, -1);
    EXPECT_EQ(ing, 4);
    EXPECT_EQ(hyb, 3);
    EXPECT_EQ(mn, -3);
    EXPECT_EQ(mx, 4);
    EXPECT_EQ(f.FSeuilZero, 1e-12);
}

} // namespace

#include "core/base/texte/general.h"

#include <random>
#include <utility>
#include <vector>

namespace {

// Every text reads back to the value within half a unit of its last digit.
TEST(Arrondie, TextsReadBackWithinTheirPrecision) {
    TSeparateurPourTest sep(',');
    TFctArrondie f;
    // The seed is fixed so that a failure can be reproduced.
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> mantisse(-10, 10);
    std::uniform_int_distribution<int> exposant(-20, 20);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantisse(gen) * std::pow(10.0, exposant(gen));
        for (int n : {3, 4, 6}) {
            const std::string t = f.NotationIngenieur(v, n, false, true, 0);
            const double lu = StrToFloatSecurise(t);
            // Half a unit of the n-th significant digit: for 1234.5 and n = 4 the exponent is 3 -
            // 4 + 1 = 0, so 0.5 is allowed. The extra 0.0000001 absorbs the errors of the double
            // arithmetic.
            ASSERT_LE(std::fabs(lu - v), 0.5000001 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - n + 1))
                << v << " -> " << t;
            const std::string h = f.NotationHybride(v, n, -3, 4, false, 0, false, 0);
            const double luh = StrToFloatSecurise(h);
            // Inside the range, n counts decimals of the value; outside it, decimals of the
            // engineering mantissa. For 123456 and n = 3 the power is 3, the last digit written is
            // worth 10^(3 - 3) = 1, and the tolerance is about 0.5.
            const double pas = std::fabs(v) >= 1e-3 && std::fabs(v) <= 1e4
                                   ? 0.5000001 * std::pow(10.0, -n)
                                   : 0.5000001 * std::pow(10.0, 3 * std::floor(std::log10(std::fabs(v)) / 3) - n);
            ASSERT_LE(std::fabs(luh - v), pas) << v << " -> " << h;
        }
    }
}

} // namespace

namespace {

// Values that test the formatting's edges: zeros, signed infinities, NaN, denormals, the largest
// doubles, rounding carries (9.9996, 999.96...) at every power of ten, values just under 1 and 1000,
// and random magnitudes and bit patterns.
std::vector<double> ValeursBalayage() {
    std::vector<double> v = {0.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1e-300,
                             std::numeric_limits<double>::max(),
                             1e300,
                             0.99999999999999989,
                             0.9999999,
                             999.9999999999999,
                             1000.0000000000001,
                             999.95,
                             999.9996,
                             0.00099999999999999,
                             1e-3,
                             1e4};
    const double mantisses[] = {1, 1.2345, 2.5, 9.9995, 9.9996, 9.99999999};
    for (int e = -24; e <= 24; ++e)
        for (double m : mantisses)
            for (double s : {1.0, -1.0}) v.push_back(s * m * std::pow(10.0, e));
    // The random values enter the established hash, so the seed, the number of draws and their
    // order must stay as they are.
    std::mt19937_64 gen(271828);
    std::uniform_real_distribution<double> mantisse(-10, 10);
    std::uniform_int_distribution<int> exposant(-40, 40);
    for (int i = 0; i < 150; ++i) v.push_back(mantisse(gen) * std::pow(10.0, exposant(gen)));
    for (int i = 0; i < 60; ++i) {
        // Reinterprets 64 random bits as a double, which reaches magnitudes the loops above do
        // not; NaN and infinities are dropped, being listed already.
        const double x = std::bit_cast<double>(gen());
        if (std::isfinite(x)) v.push_back(x);
    }
    return v;
}

// Every text of the sweep, the separator written ",", hashed (FNV-1a), with how many there are.
std::pair<uint64_t, size_t> EmpreinteBalayage(char sep) {
    TSeparateurPourTest s(sep);
    // The starting value and the multiplier are part of the established hash: changing either one
    // changes the expected number.
    uint64_t h = 1469598103934665603ull;
    size_t n = 0;
    auto ajoute = [&](std::string t) {
        for (char& c : t)
            if (c == sep) c = ',';
        // The mark keeps the limits between texts in the hash: without it, "1" then "23" would
        // count the same as "12" then "3".
        t += '|';
        for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
        ++n;
    };
    TFctArrondie f;
    for (const double v : ValeursBalayage()) {
        for (int chiffres : {1, 2, 4, 9, -2})
            for (bool zeros : {false, true})
                for (bool significatifs : {true, false})
                    for (int p : {0, 3}) ajoute(f.NotationIngenieur(v, chiffres, zeros, significatifs, p));
        for (int type : {0, 1}) {
            f.Applique(type, false, 4, 3, -3, 4, 1e-16);
            for (int precision : {-1, 2, 4})
                for (int16_t zero : {0, 1}) ajoute(f.Notation(v, false, 0, true, false, precision, zero));
        }
        // Repeats the settings the loop ends with, so the calls below do not depend on the order
        // of the types above.
        f.Applique(1, false, 4, 3, -3, 4, 1e-16);
        for (int p : {0, -3, 6})
            for (int decimales : {0, 2, -2})
                for (bool puissance : {true, false}) ajoute(f.NotationAvecPuissanceP(v, p, decimales, false, puissance));
        for (bool hybride : {false, true}) ajoute(std::to_string(f.QuelPuissance(v, hybride)));
    }
    return {h, n};
}

// The texts of notable values in both notations with 1, 4 and 9 digits: zero, a value under the
// zero threshold, the largest double, NaN, an infinity, and rounding carries into the next digit and
// the next power.
TEST(Arrondie, NotableValuesInBothNotations) {
    TSeparateurPourTest sep(',');
    TFctArrondie f;
    struct Cas {
        double valeur;
        const char* ingenieur[3];
        const char* hybride[3];
    };
    // The three columns are for 1, 4 and 9 digits, which count significant digits in engineering
    // notation but decimals in hybrid. So 123456789 with 1 gives 100E6 in one and 123,5E6 in the
    // other, and -999.96 with 1 becomes -1E3 or, still inside the hybrid range, -1000.
    const Cas cas[] = {
        {0.0, {"0", "0", "0"}, {"0", "0", "0"}},
        {-1234.5678, {"-1E3", "-1,235E3", "-1,2345678E3"}, {"-1234,6", "-1234,5678", "-1234,5678"}},
        {1e-300, {"0", "0", "0"}, {"0", "0", "0"}},
        {std::numeric_limits<double>::max(),
         {"200E306", "179,8E306", "179,769313E306"},
         {"179,8E306", "179,7693E306", "179,769313486E306"}},
        {std::numeric_limits<double>::quiet_NaN(), {"NAN", "NAN", "NAN"}, {"NAN", "NAN", "NAN"}},
        {-std::numeric_limits<double>::infinity(), {"-INF", "-INF", "-INF"}, {"-INF", "-INF", "-INF"}},
        {9.9996, {"10", "10", "9,9996"}, {"10", "9,9996", "9,9996"}},
        {-999.96, {"-1E3", "-1E3", "-999,96"}, {"-1000", "-999,96", "-999,96"}},
        {0.99996, {"1", "1", "999,96E-3"}, {"1", "1", "0,99996"}},
        {123456789.0, {"100E6", "123,5E6", "123,456789E6"}, {"123,5E6", "123,4568E6", "123,456789E6"}},
    };
    const int chiffres[] = {1, 4, 9};
    for (const Cas& c : cas)
        for (int type : {0, 1}) {
            f.Applique(type, false, 4, 3, -3, 4, 1e-16);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(f.Notation(c.valeur, false, 0, true, false, chiffres[k], 0),
                          (type == 0 ? c.ingenieur : c.hybride)[k])
                    << c.valeur << ", notation " << type << ", " << chiffres[k] << " digits";
        }
}

// The texts of every notation over the sweep are those the formatting has always given.
TEST(Arrondie, SweepGivesTheEstablishedTexts) {
    const auto [empreinte, n] = EmpreinteBalayage(',');
    // 817 values with 72 texts each: 40 engineering, 12 through Notation, 18 with a forced power
    // and 2 powers. A wrong count means the sweep itself changed.
    EXPECT_EQ(n, 58824u);
    // With the count right, a different hash means that at least one text changed, without telling
    // which; the tables above help to find it. A deliberate change of format needs a new value
    // here.
    EXPECT_EQ(empreinte, 16781466223759653665ull);
}

} // namespace
