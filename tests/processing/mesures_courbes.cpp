// Automatic measurements of document curves: period, frequency, RMS value over whole periods and the
// selection left on them.
#include "processing/mesures/mesureauto.h"
#include "processing/mesures/mesuresautomatiques.h"
#include "tests/processing/courbes_document.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

class MesuresCourbes : public DocumentCourbes {
public:
    ComPtr<TMesuresAutomatiques> m = TExceptionCOM::Create<TMesuresAutomatiques>();

    ComPtr<ICourbe2D> Sinus(int n, double fe, double f, double amplitude, double decalage, double phase = 0) {
        std::vector<double> x = Suite(n, 0, 1 / fe), y;
        for (double v : x)
            y.push_back(decalage + amplitude * std::sin(2 * kPi * f * v + phase));
        return Courbe(x, y);
    }
    static std::pair<int, int> Selection(const ComPtr<ICourbe2D>& c) {
        int32_t d = 0, f = 0;
        OleCheck(c->Get_DebutSelection(&d));
        OleCheck(c->Get_FinSelection(&f));
        return {d, f};
    }
};

TEST_F(MesuresCourbes, SinusDe50HzA10kHz) {
    // 0.2 s plus a few samples, not starting on a crossing.
    auto c = Sinus(2037, 10000, 50, 3, 0, 0.4);
    double f = NAN, p = NAN, eff = NAN;
    OleCheck(m->FreqFct(c.Get(), &f));
    EXPECT_NEAR(f, 50, 0.05);
    OleCheck(m->PeriodeFct(c.Get(), &p));
    EXPECT_NEAR(p, 0.02, 0.02e-3);
    // The selection lies on whole periods: its length is a multiple of 200 samples (within one).
    auto [debut, fin] = Selection(c);
    const int longueur = fin - debut;
    EXPECT_LE(std::abs(longueur - 200 * std::lround(longueur / 200.0)), 1);
    EXPECT_GE(longueur, 1800);
    OleCheck(m->EffFct(c.Get(), &eff));
    EXPECT_NEAR(eff, 3 / std::sqrt(2.0), 3e-3);
    double moy = NAN;
    OleCheck(m->MoyFct(c.Get(), &moy));
    EXPECT_NEAR(moy, 0, 5e-3);
}

TEST_F(MesuresCourbes, PetiteOndulationSurUnDecalage) {
    // 5 V ± 20 mV: the hysteresis follows the swing, not the offset.
    auto c = Sinus(4000, 10000, 50, 0.02, 5);
    double f = NAN, eff = NAN;
    OleCheck(m->FreqFct(c.Get(), &f));
    EXPECT_NEAR(f, 50, 0.05);
    OleCheck(m->EffFct(c.Get(), &eff));
    EXPECT_NEAR(eff, std::sqrt(25 + 0.0002), 1e-6);
}

TEST_F(MesuresCourbes, RampeEtConstante) {
    auto rampe = Courbe(Suite(100, 0, 1), Suite(100, 0, 1));
    double f = 0, eff = 0;
    OleCheck(m->FreqFct(rampe.Get(), &f));
    EXPECT_TRUE(std::isnan(f));
    OleCheck(m->EffFct(rampe.Get(), &eff));
    EXPECT_TRUE(std::isnan(eff));
    EXPECT_EQ(Selection(rampe), std::make_pair(-1, -1));

    // No crossing at all: the mean over whole periods falls back to the whole curve.
    auto constante = Courbe(Suite(10, 0, 1), std::vector<double>(10, 2));
    double moy = 0, tout = 0;
    OleCheck(m->MoyFct(constante.Get(), &moy));
    EXPECT_EQ(moy, 2);
    OleCheck(m->MoyTotalite(constante.Get(), &tout));
    EXPECT_EQ(tout, 2);

    auto vide = Vide();
    double v = 0;
    OleCheck(m->MaxFct(vide.Get(), &v));
    EXPECT_TRUE(std::isnan(v));
    OleCheck(m->MoyTotalite(vide.Get(), &v));
    EXPECT_TRUE(std::isnan(v));
}

TEST_F(MesuresCourbes, ExtremesSansNaN) {
    auto c = Courbe(Suite(5, 0, 1), {1, NAN, -INFINITY, 7, 3});
    double maxi = 0, mini = 0, moy = 0;
    OleCheck(m->MaxFct(c.Get(), &maxi));
    OleCheck(m->MinFct(c.Get(), &mini));
    OleCheck(m->MoyTotalite(c.Get(), &moy));
    EXPECT_EQ(maxi, 7);
    EXPECT_EQ(mini, -INFINITY);
    EXPECT_DOUBLE_EQ(moy, 11.0 / 3);
}

TEST_F(MesuresCourbes, SelectionManuelleEtCalculTout) {
    auto c = Sinus(2000, 10000, 50, 2, 1);
    OleCheck(c->Set_DebutSelection(10));
    OleCheck(c->Set_FinSelection(10));
    double v[7];
    OleCheck(m->CalculTout(c.Get(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], WB_TRUE));
    EXPECT_TRUE(std::isnan(v[4])) << "one selected point is no period";
    OleCheck(c->Set_FinSelection(210));
    EXPECT_NEAR(TTMesureAuto::FreqFct(c.Get(), true), 50, 1e-9);

    // Automatic: the selection is left on the periods, and the RMS value is taken over them.
    OleCheck(m->CalculTout(c.Get(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], WB_FALSE));
    EXPECT_NEAR(v[0], -1, 1e-6);
    EXPECT_NEAR(v[1], 3, 1e-6);
    EXPECT_NEAR(v[4], 50, 0.05);
    EXPECT_NEAR(v[3], 0.02, 2e-5);
    EXPECT_NEAR(v[5], std::sqrt(1 + 2.0), 2e-3);
    EXPECT_NEAR(v[6], 1, 2e-3);
    auto [debut, fin] = Selection(c);
    EXPECT_GT(fin, debut);

    // A selection outside the curve gives NaN values, never a read outside it.
    OleCheck(c->Set_DebutSelection(-1));
    OleCheck(m->CalculTout(c.Get(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], WB_TRUE));
    EXPECT_TRUE(std::isnan(v[5]) && std::isnan(v[6]) && std::isnan(v[4]));
}

TEST_F(MesuresCourbes, DetecteurSurUneCourbe) {
    // 3.5 periods starting at the mean: 3 periods between the first and last rising crossings.
    auto c = Sinus(351, 100, 1, 1, 0);
    int nPer = 0, ni = 0, nf = 0;
    double niveau = 1;
    bool sens = false;
    EXPECT_TRUE(E_IsolerPeriodesCourbe(c.Get(), 0, 350, nPer, niveau, ni, nf, sens));
    EXPECT_EQ(nPer, 3);
    EXPECT_NEAR((nf - ni) / 100.0, 3, 0.02);
    int n1 = 0, n2 = 350;
    EXPECT_NEAR(E_PeriodeCourbe(c.Get(), n1, n2, sens), 1, 0.01);
    n1 = 0;
    n2 = 9999;
    EXPECT_TRUE(std::isnan(E_FrequenceCourbe(c.Get(), n1, n2, sens, NAN, false)));
}

} // namespace
