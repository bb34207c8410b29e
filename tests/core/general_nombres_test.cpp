/*
 * Checks the number helpers: reading and writing text with either decimal separator, tests for NaN
 * and infinities, minimum and maximum that pass over NaN, bounds, the line through two points and
 * the conditional choices. The reading cases are tables run once per separator, with a
 * TSeparateurPourTest object alive during the checks. NaN never equals itself, so expected NaNs
 * are tested with isnan or by bit pattern instead of EXPECT_EQ.
 */
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/safearray.h"
#include "tests/core/nombres_separateur.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the raw 64 bits of a double, so that one NaN can be told from another.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

struct CasLecture {
    const char* texte;
    double attendu; // NaN: the missing value
};

class LectureSecurisee : public ::testing::TestWithParam<char> {};

TEST_P(LectureSecurisee, AcceptsBothSeparatorsAndTheSpecialTexts) {
    TSeparateurPourTest sep(GetParam());
    // Spaces are dropped, but two different separators in one text give the missing value. 1e400
    // exceeds the largest double (about 1.8e308) and counts as missing, not as infinity, while
    // 1e-400 becomes 0. The no-break space literal is cut in two because the escape \xA0 would
    // otherwise take in the zeros after it.
    const CasLecture cas[] = {
        {"1 234,5", 1234.5},  {"1234.5", 1234.5},   {"1.234,5", NAN},  {"inf", kInf},     {"INF", kInf},
        {"+INF", kInf},       {"+inf", kInf},       {"-INF", -kInf},   {"-Inf", -kInf},   {"NAN", NAN},
        {"nan", NAN},         {"", NAN},            {"   ", NAN},      {"abc", NAN},      {"1e3", 1000},
        {"-2,5E-3", -0.0025}, {" 7 ", 7},           {",5", 0.5},       {"5,", 5},         {"1e", NAN},
        {"--1", NAN},         {"1e400", NAN},       {"1e-400", 0},      {"-1e400", NAN},    {"-1e-400", 0},     {"1e5000", NAN},     {"0x10", NAN},     {"1\xC2\xA0" "000", 1000},
        {"12abc", NAN},       {"infinity", NAN},    {"+-1", NAN},      {"E5", NAN},       {".", NAN},
    };
    for (const auto& c : cas) {
        double v = StrToFloatSecurise(c.texte);
        if (std::isnan(c.attendu)) {
            // Demands one exact pattern, a quiet NaN with the sign bit set; isnan alone would
            // accept any other NaN.
            EXPECT_EQ(Bits(v), 0xFFF8000000000000ull) << "\"" << c.texte << "\"";
        } else {
            // Zero and minus zero compare equal, so "-1e-400" may give either.
            EXPECT_EQ(v, c.attendu) << "\"" << c.texte << "\"";
        }
    }
}

TEST_P(LectureSecurisee, PointOuVirguleRaisesOnBadText) {
    TSeparateurPourTest sep(GetParam());
    EXPECT_EQ(StrToFloatPointOuVirgule("3,25"), 3.25);
    EXPECT_EQ(StrToFloatPointOuVirgule("3.25"), 3.25);
    EXPECT_EQ(StrToFloatPointOuVirgule("-INF"), -kInf);
    EXPECT_TRUE(std::isnan(StrToFloatPointOuVirgule("NAN")));
    // Stricter than StrToFloatSecurise: "1 234" is refused here although the secure reading
    // accepts inner spaces, and bad text raises an error instead of giving NaN.
    for (const char* mauvais : {"", "1 234", "1.2.3", "x", "1,2,3"}) {
        try {
            StrToFloatPointOuVirgule(mauvais);
            ADD_FAILURE() << "no error for \"" << mauvais << "\"";
        } catch (const EConvertError& e) {
            // The message must quote the offending text.
            EXPECT_NE(std::string(e.what()).find(mauvais), std::string::npos) << e.what();
        }
    }
}

// Runs each TEST_P above twice, once with the comma and once with the point.
INSTANTIATE_TEST_SUITE_P(Separateurs, LectureSecurisee, ::testing::Values(',', '.'));

TEST(LectureSecurisee, WrittenTextsReadBackExactly) {
    for (char sep : {',', '.'}) {
        TSeparateurPourTest s(sep);
        for (double v : {0.1, -123.456, 1e-300, 6.02214076e23, 1.0 / 3.0, -kInf, kInf}) {
            // 15 significant digits read back to the value written with 15 digits.
            double relu = StrToFloatSecurise(FloatToStr(v));
            // Compares texts, not doubles: 1.0 / 3.0 cut to 15 digits reads back as a slightly
            // different double, yet writes the same text again.
            EXPECT_EQ(FloatToStr(relu), FloatToStr(v));
        }
        EXPECT_TRUE(std::isnan(StrToFloatSecurise(FloatToStr(NaNPirox))));
    }
}

TEST(NanEtInfinis, Tests) {
    EXPECT_TRUE(EstNanOuInfini(NAN));
    EXPECT_TRUE(EstNanOuInfini(kInf));
    EXPECT_TRUE(EstNanOuInfini(-kInf));
    // 1e308 is still finite, just below the largest double.
    EXPECT_FALSE(EstNanOuInfini(1e308));
    EXPECT_TRUE(EstMoinsInfini(-kInf));
    EXPECT_FALSE(EstMoinsInfini(kInf));
    EXPECT_TRUE(EstPlusInfini(kInf));
    EXPECT_FALSE(EstPlusInfini(NAN));
}

// The two arguments in call order, then the expected minimum and maximum.
struct CasMinMax {
    double a, b, min, max;
};

TEST(MinMaxSansNaN, PassesOverNanAndTheWrongInfinity) {
    // Argument order matters when NaN meets an infinity. The minimum of (NaN, +inf) is NaN but
    // that of (+inf, NaN) is +inf; likewise the maximum of (NaN, -inf) is NaN but that of (-inf,
    // NaN) is -inf. A finite number wins over NaN from either side.
    const CasMinMax cas[] = {
        {NAN, 3, 3, 3},        {3, NAN, 3, 3},          {kInf, 3, 3, kInf},  {-kInf, 3, -kInf, 3},
        {3, -kInf, -kInf, 3},  {3, kInf, 3, kInf},      {2, 5, 2, 5},        {5, 2, 2, 5},
        {NAN, kInf, NAN, kInf}, {kInf, NAN, kInf, kInf}, {NAN, NAN, NAN, NAN}, {-kInf, NAN, -kInf, -kInf},
        {NAN, -kInf, -kInf, NAN},
    };
    for (const auto& c : cas) {
        double mn = MinSansNaN(c.a, c.b), mx = MaxSansNaN(c.a, c.b);
        if (std::isnan(c.min))
            EXPECT_TRUE(std::isnan(mn)) << c.a << " " << c.b;
        else
            EXPECT_EQ(mn, c.min) << c.a << " " << c.b;
        if (std::isnan(c.max))
            EXPECT_TRUE(std::isnan(mx)) << c.a << " " << c.b;
        else
            EXPECT_EQ(mx, c.max) << c.a << " " << c.b;
    }
}

TEST(Bornes, MinWinsWhenTheRangeIsReversed) {
    // With the range reversed, holding 5 under 0 gives 0, then raising it to 10 gives 10: the
    // lower bound has the last word.
    EXPECT_EQ(BorneEntier(5, 10, 0), 10);
    EXPECT_EQ(BorneEntier(15, 0, 10), 10);
    EXPECT_EQ(BorneEntier(-3, 0, 10), 0);
    EXPECT_EQ(BorneEntier(4, 0, 10), 4);
    // 2 to the power 40 does not fit in 32 bits; cut to its low 32 bits it would be 0 and the
    // result 0 instead of 100.
    EXPECT_EQ(BorneInt64(int64_t{1} << 40, 0, 100), 100);
    EXPECT_EQ(BorneInt64(7, 9, 2), 9);
    EXPECT_EQ(BorneReel(0.5, 1.0, 2.0), 1.0);
    EXPECT_EQ(BorneReel(1.5, 2.0, 1.0), 2.0);
}

TEST(DroiteParDeuxPoints, SlopeInterceptAndVerticalCase) {
    double a = 0, b = 0;
    // The arguments run x1, x2, y1, y2. The slope is (6 - 2) / (3 - 1) = 2 and the intercept 2 - 2
    // * 1 = 0.
    DroiteParDeuxPoints(1, 3, 2, 6, a, b); // (1,2) and (3,6)
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    DroiteParDeuxPoints(2, 2, 5, 9, a, b); // vertical: through (x1, y1)
    EXPECT_EQ(a, 1000000);
    EXPECT_EQ(b, 5 - 2 * 1000000.0);
}

TEST(IfThen, Choices) {
    EXPECT_EQ(IfThenDouble(true, 1.5, 2.5), 1.5);
    EXPECT_EQ(IfThenInteger(false, 1, 2), 2);
    EXPECT_EQ(IfThenWideString(false, "a", "b"), "b");
    int x = 0, y = 0;
    // Both integers hold 0, so only comparing addresses shows which object was chosen.
    EXPECT_EQ(IfThenObjet(true, &x, &y), &x);
}

} // namespace
