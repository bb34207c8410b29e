/*
 * Checks the conversion of a real number from one range to another, on a linear or a logarithmic
 * scale, and its inverse. DefinirPlages fixes both ranges and derives the slope and offset that
 * Adapter and AdapterInverse then apply, so each test sets the ranges, and the scale if needed,
 * before reading values. The fixture creates a new object for each test and turns the
 * out-parameter calls into plain return values. The later tests cover ranges without a logarithm,
 * switching scale and ranges of no width.
 */
#include "processing/echelle/adaptationreeltoreel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Echelle : public ::testing::Test {
protected:
    ComPtr<IAdaptationReelToReel> a = TExceptionCOM::Create<TAdaptationReelToReel>();
    double Adapte(double x) {
        double y;
        OleCheck(a->Adapter(x, &y));
        return y;
    }
    double Inverse(double y) {
        double x;
        OleCheck(a->AdapterInverse(y, &x));
        return x;
    }
    // Takes a pointer to a getter, so one helper reads every real property. It goes through
    // a.Get() because ->* needs the raw interface pointer.
    double Lit(HRESULT (IAdaptationReelToReel::*get)(double*)) {
        double v;
        OleCheck((a.Get()->*get)(&v));
        return v;
    }
};

TEST_F(Echelle, EtatInitial) {
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Ampli), 1);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Offset), 0);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Max1), 1);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_AmpliLog), 0);
    EXPECT_EQ(Adapte(0.25), 0.25);
}

TEST_F(Echelle, Lineaire) {
    // Slope (500 - 100)/(10 - 0) = 40 and offset 100, so 5 gives 40·5 + 100 = 300.
    OleCheck(a->DefinirPlages(0, 10, 100, 500));
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Ampli), 40);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Offset), 100);
    EXPECT_EQ(Adapte(5), 300);
    EXPECT_EQ(Inverse(300), 5);
    // Pixels growing downwards.
    OleCheck(a->DefinirPlages(0, 10, 400, 0));
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Ampli), -40);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Offset), 400);
    EXPECT_EQ(Adapte(10), 0);
    // A bound of 1e300 is brought back to 1e100.
    OleCheck(a->DefinirPlages(0, 1e300, 0, 1));
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Max1), 1e100);
}

TEST_F(Echelle, Logarithmique) {
    OleCheck(a->Set_EchelleLog(-1));
    // Three decades over 300 give 100 per decade, so 10 maps to 100 and the inverse of 200 is 100.
    OleCheck(a->DefinirPlages(1, 1000, 0, 300));
    EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_AmpliLog), 100, 1e-12);
    EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_OffsetLog), 0, 1e-12);
    EXPECT_NEAR(Adapte(10), 100, 1e-12);
    // Zero, negative numbers and NAN have no usable logarithm and all give -1.
    EXPECT_EQ(Adapte(0), -1);
    EXPECT_EQ(Adapte(-3), -1);
    EXPECT_EQ(Adapte(NAN), -1);
    EXPECT_NEAR(Inverse(200), 100, 1e-9);
    // A minimum that is not positive is replaced by a small positive one that depends on the
    // maximum; when the maximum is not positive either, the range becomes 0.001 to 1000.
    struct {
        double min1, max1, attenduMin, attenduMax;
    } const cas[] = {{-5, 50, 1e-5, 50}, {0, 0.5, 1e-6, 0.5}, {-1, 0, 0.001, 1000}};
    for (const auto& c : cas) {
        OleCheck(a->DefinirPlages(c.min1, c.max1, 0, 100));
        EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_Min1), c.attenduMin, c.attenduMin * 1e-12) << c.min1;
        EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Max1), c.attenduMax) << c.min1;
    }
}

TEST_F(Echelle, PassageAuLogarithmiquePuisRetour) {
    OleCheck(a->DefinirPlages(-5, 50, 0, 100));
    // Switching the scale corrects the range already set, and the linear slope follows the new
    // minimum. Going back to linear does not restore -5.
    OleCheck(a->Set_EchelleLog(1));
    EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_Min1), 1e-5, 1e-17);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Max1), 50);
    EXPECT_NE(Lit(&IAdaptationReelToReel::Get_AmpliLog), 0);
    EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_Ampli), 100 / (50 - 1e-5), 1e-12);
    OleCheck(a->Set_EchelleLog(0));
    EXPECT_NEAR(Lit(&IAdaptationReelToReel::Get_Min1), 1e-5, 1e-17);
    int16_t log = 1;
    OleCheck(a->Get_EchelleLog(&log));
    EXPECT_EQ(log, 0);
}

TEST_F(Echelle, CalculerAmpliGardeLesCoefficients) {
    OleCheck(a->DefinirPlages(0, 10, 100, 500));
    double pente;
    // CalculerAmpli returns 10/2 = 5 and stores the new range, but Adapter still uses 40 and 100.
    OleCheck(a->CalculerAmpli(0, 2, 0, 10, &pente));
    EXPECT_EQ(pente, 5);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Max1), 2);
    EXPECT_EQ(Adapte(5), 300);
}

TEST_F(Echelle, PlagesDegenerees) {
    OleCheck(a->DefinirPlages(3, 3, 0, 100));
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Ampli), 0);
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Offset), 0);
    double x;
    EXPECT_LT(a->AdapterInverse(50, &x), 0); // no slope: the inverse fails
    OleCheck(a->DefinirPlages(NAN, 3, 0, 100));
    EXPECT_EQ(Lit(&IAdaptationReelToReel::Get_Ampli), 0);
    // Coefficients set by hand work even after a degenerate range: 2·3 + 1 = 7.
    OleCheck(a->Set_Ampli(2));
    OleCheck(a->Set_Offset(1));
    EXPECT_EQ(Adapte(3), 7);
}

} // namespace
