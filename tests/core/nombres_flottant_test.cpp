/*
 * Checks how floating-point numbers become text, in general and fixed form, and how strictly text
 * is read back. Expected texts are written once with a comma; AvecSeparateur turns them into the
 * separator under test, which is passed as an argument rather than set globally.
 */
#include "core/base/texte/flottant.h"
#include "tests/core/nombres_separateur.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct CasTexte {
    long double valeur;
    int precision;
    const char* attendu; // French separator
};

class FormesDeTexte : public ::testing::TestWithParam<char> {};

TEST_P(FormesDeTexte, GeneralForm) {
    const char sep = GetParam();
    // The exponent form starts when the integer part has more digits than the precision (1e15 has
    // 16 against 15) or when the value is as small as 0.00001. Rounding can carry into the
    // exponent: 99950 at 3 digits is 9.995E4 and gives 1E5.
    const CasTexte cas[] = {
        {0, 15, "0"},
        {1, 15, "1"},
        {-1.5L, 15, "-1,5"},
        {0.0001L, 15, "0,0001"},
        {0.00001L, 15, "1E-5"},
        {0.000012345L, 15, "1,2345E-5"},
        {123456789012345.0L, 15, "123456789012345"},
        {1e15L, 15, "1E15"},
        {1234567890123456.0L, 15, "1,23456789012346E15"},
        {0.1, 15, "0,1"}, // a double, not its 17-digit expansion
        {1.0 / 3.0, 15, "0,333333333333333"},
        {2.0 / 3.0, 15, "0,666666666666667"},
        {999.9999999999999, 15, "1000"},
        {0.99999999999999994, 15, "1"},
        {1.23456, 3, "1,23"},
        {1.235L, 3, "1,24"}, // half away from zero on the digits
        {-1.235L, 3, "-1,24"},
        {99950, 3, "1E5"},
        {1e-300, 15, "1E-300"},
        {std::numeric_limits<double>::max(), 15, "1,79769313486232E308"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(FloatToStrGeneral(c.valeur, c.precision, sep), AvecSeparateur(c.attendu, sep))
            << static_cast<double>(c.valeur);
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), sep), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), sep), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), sep), "-INF");
}

TEST_P(FormesDeTexte, FixedForm) {
    const char sep = GetParam();
    struct Cas {
        long double valeur;
        int precision, decimales;
        const char* attendu;
    };
    // An integer part longer than the precision switches to the exponent form: 12345678901 has 11
    // digits against 10. A negative value that rounds to zero loses its sign, so -0.0004 gives
    // 0,000 while -0.0005 gives -0,001.
    const Cas cas[] = {
        {12.3456L, 10, 3, "12,346"},
        {12.5L, 10, 3, "12,500"},
        {0.0005L, 10, 3, "0,001"},   // half away from zero
        {-0.0005L, 10, 3, "-0,001"},
        {0.0004L, 10, 3, "0,000"},
        {-0.0004L, 10, 3, "0,000"},
        {2.5L, 10, 0, "3"},
        {0.5L, 10, 0, "1"},
        {0.4L, 10, 0, "0"},
        {12.3456L, 10, 18, "12,345600000000000000"},
        {1234567.891L, 10, 5, "1234567,89100"}, // 10 significant digits, then zeros
        {12345678901.0L, 10, 2, "1,23456789E10"},
        {123456789012345678.0L, 3, 2, "1,23E17"},
        {0, 10, 2, "0,00"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(FloatToStrFixed(c.valeur, c.precision, c.decimales, sep), AvecSeparateur(c.attendu, sep))
            << static_cast<double>(c.valeur);
}

INSTANTIATE_TEST_SUITE_P(Separateurs, FormesDeTexte, ::testing::Values(',', '.'));

TEST(TexteVersFlottant, StrictGrammar) {
    // 42 is a marker: a refused text must leave the output as it was. INF is refused although
    // FloatToStr writes it.
    double d = 42;
    EXPECT_TRUE(TexteVersFlottant(" 1,5e2 ", d));
    EXPECT_EQ(d, 150);
    for (const char* mauvais : {"", "+", "1,5,", "1e+", "1 5", "INF", "nan", "1,5x", "0x1p3"}) {
        d = 42;
        EXPECT_FALSE(TexteVersFlottant(mauvais, d)) << mauvais;
        EXPECT_EQ(d, 42);
    }
    long double l = 0;
    EXPECT_TRUE(TexteVersFlottant("1e400", l)); // within the extended range
    // 1e400 exceeds the largest double, about 1.8E308.
    EXPECT_FALSE(TexteVersFlottant("1e400", d));
}

} // namespace
