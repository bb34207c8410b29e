/*
 * Copies a curve's columns into vectors, hands them to the period detector or the mean and extreme
 * helpers, and returns NaNPirox where a measurement does not exist. The curve's selection is
 * shared state: the RMS measurement and the automatic frequency move it onto the periods found,
 * and the period does so too because it goes through the frequency. CalculTout relies on this,
 * measuring the frequency first and then averaging over whatever selection the curve holds.
 */
#include "processing/mesures/mesureauto.h"

#include "processing/courbes/accescourbe.h"
#include "processing/mesures/detectionperiode.h"

#include <cmath>
#include <vector>

using namespace acces_courbe;

namespace {
using Valeurs = std::vector<double>;

Valeurs Ordonnees(ICourbe2D* c) {
    return Lire(Ordonnee(c).Get());
}

struct TPointsCourbe {
    int n;
    Valeurs X, Y;
};
// Both columns are requested for the same count n, so one index addresses a point in X and in Y.
TPointsCourbe PointsCourbe(ICourbe2D* c) {
    const int n = NbPoints(c);
    return {n, Lire(Abscisse(c).Get(), n), Lire(Ordonnee(c).Get(), n)};
}

void Selection(ICourbe2D* c, int debut, int fin) {
    OleCheck(c->Set_DebutSelection(debut));
    OleCheck(c->Set_FinSelection(fin));
}

// Zero is caught as well as NaN, so a missing period never shows up as an infinite value. 50 gives
// 0.02.
double Inverse(double v) {
    return std::isnan(v) || v == 0 ? NaNPirox : 1 / v;
}
} // namespace

double E_PeriodeCourbe(ICourbe2D* aC2D, int& aN1, int& aN2, bool& aSensCroissant) {
    const TPointsCourbe p = PointsCourbe(aC2D);
    return TDetectionPeriode::E_Periode(p.n, p.X.data(), p.Y.data(), aN1, aN2, aSensCroissant);
}

double E_FrequenceCourbe(ICourbe2D* aC2D, int& aN1, int& aN2, bool& aSensCroissant, double aNiveauForce,
                         bool aIncrementeXAuto) {
    const TPointsCourbe p = PointsCourbe(aC2D);
    // The bounds are inclusive indices. On an empty curve p.n - 1 is -1, so even the range 0 to 0
    // is refused here.
    if (aN1 < 0 || aN2 > p.n - 1) return NaNPirox;
    return TDetectionPeriode::E_Frequence(p.n, p.X.data(), p.Y.data(), aN1, aN2, aSensCroissant, aNiveauForce,
                                          aIncrementeXAuto);
}

bool E_IsolerPeriodesCourbe(ICourbe2D* aCourbe2D, int aN1, int aN2, int& aNPer, double& aNiveau, int& aNI,
                            int& aNF, bool& aSensCroissant) {
    const Valeurs Y = Ordonnees(aCourbe2D);
    const int n = static_cast<int>(Y.size());
    // On refusal the output arguments keep the values the caller gave them.
    if (aN1 < 0 || aN2 > n - 1) return false;
    return TDetectionPeriode::E_IsolerPeriodes(n, Y.data(), aN1, aN2, aNPer, aNiveau, aNI, aNF,
                                               aSensCroissant);
}

double TTMesureAuto::EffFct(ICourbe2D* aCourbe2D) {
    const Valeurs Y = Ordonnees(aCourbe2D);
    int ni = 0, nf = 0;
    const double v = EfficaceSurPeriodes(static_cast<int>(Y.size()), Y.data(), ni, nf);
    // ni and nf come from the detector, whose crossings are -1 when it finds no whole period.
    Selection(aCourbe2D, ni, nf);
    return v;
}

double TTMesureAuto::FreqFct(ICourbe2D* aCourbe2D, bool aSelectionManuelle) {
    WordBool avecX = WB_FALSE;
    OleCheck(Requise(aCourbe2D)->Get_AvecX(&avecX));
    // Without abscissas there is no frequency; the return comes before the selection is touched.
    if (!avecX) return NaNPirox;
    const TPointsCourbe p = PointsCourbe(aCourbe2D);
    if (aSelectionManuelle) {
        int32_t debut = 0, fin = 0;
        OleCheck(aCourbe2D->Get_DebutSelection(&debut));
        OleCheck(aCourbe2D->Get_FinSelection(&fin));
        if (debut < 0 || fin < 0 || debut > p.n - 1 || fin > p.n - 1) return NaNPirox;
        // The absolute value accepts a selection made in either direction: abscissas 0.10 and 0.12
        // give 0.02, hence 50. Both ends on the same abscissa give NaN.
        const double d = std::fabs(p.X[static_cast<size_t>(fin)] - p.X[static_cast<size_t>(debut)]);
        return d == 0 || std::isnan(d) ? NaNPirox : 1 / d;
    }
    // On entry the whole curve, inclusive; E_Frequence replaces both with the first and last
    // crossings. NaNPirox as level asks for the mean of the values, and false measures the period
    // in abscissa units.
    int n1 = 0, n2 = p.n - 1;
    bool sens = false;
    const double f =
        TDetectionPeriode::E_Frequence(p.n, p.X.data(), p.Y.data(), n1, n2, sens, NaNPirox, false);
    // Without a whole period n1 and n2 are 0 and p.n - 1, so the entire curve becomes selected.
    Selection(aCourbe2D, n1, n2);
    return f;
}

double TTMesureAuto::MaxFct(ICourbe2D* aCourbe2D) {
    const Valeurs Y = Ordonnees(aCourbe2D);
    return MaximumValeurs(static_cast<int>(Y.size()), Y.data());
}

double TTMesureAuto::MinFct(ICourbe2D* aCourbe2D) {
    const Valeurs Y = Ordonnees(aCourbe2D);
    return MinimumValeurs(static_cast<int>(Y.size()), Y.data());
}

double TTMesureAuto::MoyFct(ICourbe2D* aCourbe2D, bool aIncrementeXAuto) {
    ComPtr<ICourbe1D> y = Ordonnee(aCourbe2D);
    // With automatic abscissas the count comes from the ordinates alone; X is then read for that
    // same count.
    const int n = aIncrementeXAuto ? NbValeurs(y.Get()) : NbPoints(aCourbe2D);
    const Valeurs X = Lire(Abscisse(aCourbe2D).Get(), n), Y = Lire(y.Get(), n);
    return MoyenneSurPeriodes(n, X.data(), Y.data(), aIncrementeXAuto);
}

double TTMesureAuto::PeriodeFct(ICourbe2D* aCourbe2D) {
    return Inverse(FreqFct(aCourbe2D, false));
}

double TTMesureAuto::MoyTotalite(ICourbe2D* aCourbe2D) {
    const Valeurs Y = Ordonnees(aCourbe2D);
    double moyenne = NaNPirox, efficace = NaNPirox;
    // An empty curve passes -1 as the end, a range without values, and the mean is NaN.
    MoyenneEtEfficace(Y.data(), 0, static_cast<int>(Y.size()) - 1, moyenne, efficace);
    return moyenne;
}

void TTMesureAuto::CalculTout(ICourbe2D* aCourbe2D, double& aMin, double& aMax, double& aMoy,
                              double& aPeriode, double& aFrequence, double& aValeurEff, double& aMoySelection,
                              bool aSelectionManuelle) {
    // Must come first: in automatic mode it sets the selection that is read back further down.
    aFrequence = FreqFct(aCourbe2D, aSelectionManuelle);
    aPeriode = Inverse(aFrequence);
    const Valeurs Y = Ordonnees(aCourbe2D);
    const int n = static_cast<int>(Y.size());
    aMax = MaximumValeurs(n, Y.data());
    aMin = MinimumValeurs(n, Y.data());
    // Only the mean over all points is kept from this call. The RMS value is reset below and then
    // taken over the selection.
    MoyenneEtEfficace(Y.data(), 0, n - 1, aMoy, aValeurEff);
    int32_t debut = 0, fin = 0;
    OleCheck(aCourbe2D->Get_DebutSelection(&debut));
    OleCheck(aCourbe2D->Get_FinSelection(&fin));
    aMoySelection = aValeurEff = NaNPirox;
    // A reversed or out-of-range selection leaves both selection results at NaN.
    if (debut >= 0 && fin >= debut && fin <= n - 1) {
        double moyenne, efficace;
        MoyenneEtEfficace(Y.data(), debut, fin, moyenne, efficace);
        aMoySelection = moyenne;
        aValeurEff = efficace;
    }
}
