/*
 * Computes the next step of a titration from the slope of the recorded curve.
 * InitAcquisitionPasAPas must come first: it sets the step limits, the sensitivity and the point
 * number that the later calls use. Each PointSuivantPasAPas then advances that number and turns
 * the slope near it into a step.
 */
#include "core/program/assistanttitrage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kReglageSensibilite = 75;
constexpr double kPlageParDefaut = 14; // the pH scale

int32_t NbPoints(ICourbe2D* c) {
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    return n;
}
} // namespace

// Two branches that meet at 50 with factor 1. A setting of 75 gives 25 * 24 / 50 + 1 = 13; 25
// gives 1 / (25 * 9 / 50 + 1), about 0.18.
double TAssistantTitrage::FacteurSensibilite(double aReglage) {
    const double s = std::clamp(aReglage, 0.0, 100.0);
    if (s >= 50) return (s - 50) * (25.0 - 1.0) / 50.0 + 1.0;
    return 1.0 / ((50 - s) * (1.0 / 0.1 - 1.0) / 50.0 + 1.0);
}

void TAssistantTitrage::InitAcquisitionPasAPas(int32_t aNbpoint, double aDebitMin) {
    TParametrePasSuivant& p = fParametrePasSuivant;
    p.PasMin = aDebitMin;
    // The largest step is twice the smallest but at least 1: 0.2 gives 1, 0.8 gives 1.6.
    p.PasMax = 2 * aDebitMin >= 1 ? 2 * aDebitMin : 1;
    p.Sensibilite = FacteurSensibilite(kReglageSensibilite);
    p.PauseHautDebit = 1500;
    p.PauseBasDebit = 5000;
    p.DerPalier = 0.9375;
    p.Plage = NAN;
    if (CourbeTitrage) {
        ComPtr<ICourbe1D> y;
        OleCheck(CourbeTitrage->Get_Y(y.Put()));
        double mini = NAN, maxi = NAN;
        OleCheck(y->Get_MinPlageCapteur(&mini));
        OleCheck(y->Get_MaxPlageCapteur(&maxi));
        p.Plage = maxi - mini;
    }
    // A span that is missing or empty would make every step NaN.
    if (!std::isfinite(p.Plage) || p.Plage <= 0) p.Plage = kPlageParDefaut;
    // A straight line from step to pause: 5000 at PasMin, falling to 1500 at PasMax.
    p.AmpliPause = (p.PauseBasDebit - p.PauseHautDebit) / (p.PasMin - p.PasMax);
    p.OffsetPause = p.PauseBasDebit - p.PasMin * p.AmpliPause;
    // One below the first point to come, since PointSuivantPasAPas increments before computing.
    fNumeroPointPasApas = aNbpoint - 1;
    fDebitMin = aDebitMin;
}

bool TAssistantTitrage::ValidePointSuivantPasAPas(double aValeurAbscisse) const {
    if (fNumeroPointPasApas < 0) return true;
    if (!CourbeTitrage) return true;
    ComPtr<ICourbe1D> x;
    OleCheck(CourbeTitrage->Get_X(x.Put()));
    int32_t n = 0;
    OleCheck(x->Get_NbData(&n));
    // No recorded point to compare with.
    if (fNumeroPointPasApas >= n) return true;
    double precedente = NAN;
    OleCheck(x->Get_Valeur(fNumeroPointPasApas, &precedente));
    if (std::isnan(precedente)) return !std::isnan(aValeurAbscisse);
    return precedente < aValeurAbscisse;
}

double TAssistantTitrage::PointSuivantPasAPas(double) {
    ++fNumeroPointPasApas;
    return PasPourPoint(fNumeroPointPasApas) / 1000.0;
}

double TAssistantTitrage::Derivee(int32_t index) const {
    if (!CourbeTitrage || !TraitementCourbe) return NAN;
    const int32_t n = NbPoints(CourbeTitrage.Get());
    if (index < 0 || index >= n) return NAN;
    double d = NAN;
    OleCheck(TraitementCourbe->DeriveePoint(CourbeTitrage.Get(), n, index, &d));
    // Slope per thousandth of the abscissa unit, the unit the steps are counted in.
    return d / 1000.0;
}

double TAssistantTitrage::PasPourPoint(int32_t n) const {
    const TParametrePasSuivant& p = fParametrePasSuivant;
    if (n <= 2) return p.PasMin;
    // While point n is not yet recorded its slope is NaN, and the one at n - 1 decides alone.
    const double d1 = Derivee(n), d0 = Derivee(n - 1);
    // A slope that cannot be computed may hide the equivalence: the smallest step is the safe one.
    if (std::isnan(d1) && std::isnan(d0)) return p.PasMin;
    const double d = std::fabs(std::isnan(d1) ? d0 : std::isnan(d0) ? d1 : std::max(d1, d0));
    // The step decays exponentially from PasMax and reaches PasMin when d * Sensibilite equals
    // DerPalier * Plage. With a range of 14 and a factor of 13, that is a slope of 13.125 / 13,
    // about 1.01.
    const double x = std::log(p.PasMax / p.PasMin) / (p.DerPalier * p.Plage) * d * p.Sensibilite;
    double pas = p.PasMax * std::exp(-x);
    if (p.PasMin > 0) pas = std::nearbyint(pas / p.PasMin) * p.PasMin;
    // Written as a negation so that a NaN step also becomes PasMin.
    if (!(pas >= p.PasMin)) pas = p.PasMin;
    return std::min(pas, p.PasMax);
}
