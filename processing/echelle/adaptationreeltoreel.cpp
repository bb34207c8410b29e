/*
 * Maps a source range onto a target range with a straight line, taken either on x itself or on its
 * base-10 logarithm. Plages corrects and stores the ranges and works out the coefficients;
 * DefinirPlages and Set_EchelleLog copy these into the fields that Adapter and AdapterInverse
 * read. The mode counts at the moment the ranges are set, because the logarithmic coefficients are
 * computed just when FEchelleLog is true.
 */
#include "processing/echelle/adaptationreeltoreel.h"

#include "core/base/langue/i18n.h"

#include <cmath>
#include <stdexcept>

namespace {
// Keeps the width of the source range finite: two bounds of opposite sign near the largest double
// would overflow when subtracted. NaN fails both tests and passes through, to be caught later by
// OuZero.
double Borne(double v) {
    if (v > 1e100) return 1e100;
    if (v < -1e100) return -1e100;
    return v;
}
// A degenerate range (zero width, NaN bound) gives coefficients 0 rather than infinities.
double OuZero(double v) {
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

void TAdaptationReelToReel::Initialize() {
    FMin1 = 0;
    FMax1 = 1;
    FMin2 = 0;
    FMax2 = 1;
    FAmpli = 1;
    FOffset = 0;
    FEchelleLog = false;
    FAmpliLog = 0;
    FOffsetLog = 0;
}

TAdaptationReelToReel::TCoefficients TAdaptationReelToReel::Plages(double aMin1, double aMax1, double aMin2,
                                                                   double aMax2) {
    aMax1 = Borne(aMax1);
    aMin1 = Borne(aMin1);
    if (FEchelleLog) {
        if (aMax1 <= 0 && aMin1 <= 0) {
            aMin1 = 0.001;
            aMax1 = 1000;
        } else if (aMax1 <= 0 || aMin1 <= 0) {
            // With one positive bound, that bound becomes the maximum, whichever side it came
            // from, and the minimum is set at least six decades lower. For -5 and 500, log10(500)
            // is about 2.7, truncated to 2, so the range becomes 0.0001 to 500.
            const double p = aMax1 > aMin1 ? aMax1 : aMin1;
            aMax1 = p;
            aMin1 = std::pow(10.0, std::trunc(std::log10(p)) - 6);
        }
    }
    FMin1 = aMin1;
    FMax1 = aMax1;
    FMin2 = aMin2;
    FMax2 = aMax2;
    TCoefficients c;
    // Mapping 2..4 onto 0..100 gives a slope of 50 and an offset of 100 - 4 * 50 = -100, so 3 maps
    // to 50.
    const double a = (aMax2 - aMin2) / (aMax1 - aMin1);
    c.ampli = OuZero(a);
    c.offset = std::isfinite(a) ? OuZero(aMax2 - aMax1 * a) : 0.0;
    if (FEchelleLog) {
        // The bounds are positive by now, as log10 requires. Mapping 1..1000 onto 0..300 gives 300
        // / 3 = 100 per decade and an offset of 0, so 10 maps to 100.
        const double l = (aMax2 - aMin2) / (std::log10(aMax1) - std::log10(aMin1));
        c.ampliLog = OuZero(l);
        c.offsetLog = std::isfinite(l) ? OuZero(aMax2 - std::log10(aMax1) * l) : 0.0;
    } else {
        // In linear mode the previous logarithmic coefficients are handed back, so storing the
        // result leaves them unchanged.
        c.ampliLog = FAmpliLog;
        c.offsetLog = FOffsetLog;
    }
    return c;
}

HRESULT TAdaptationReelToReel::DefinirPlages(double aMin1, double aMax1, double aMin2,
                                             double aMax2) noexcept {
    return SafeCall([&] {
        TCoefficients c = Plages(aMin1, aMax1, aMin2, aMax2);
        FAmpli = c.ampli;
        FOffset = c.offset;
        FAmpliLog = c.ampliLog;
        FOffsetLog = c.offsetLog;
    });
}

HRESULT TAdaptationReelToReel::CalculerAmpli(double aMin1, double aMax1, double aMin2, double aMax2,
                                             double* out) noexcept {
    // Plages also stores the four bounds, so this call replaces the ranges while FAmpli and the
    // other coefficients keep their values.
    return SafeCall([&] { *out = Plages(aMin1, aMax1, aMin2, aMax2).ampli; });
}

HRESULT TAdaptationReelToReel::Adapter(double x, double* out) noexcept {
    return SafeCall([&] {
        double r;
        if (FEchelleLog) {
            // NaN is not above 0 either: -1.
            r = x > 0 ? std::log10(x) * FAmpliLog + FOffsetLog : -1.0;
        } else {
            r = x * FAmpli + FOffset;
        }
        // An overflow from a finite x gives 0, whereas an infinite x may still give an infinite
        // result.
        if (std::isinf(r) && std::isfinite(x)) r = 0.0;
        *out = r;
    });
}

HRESULT TAdaptationReelToReel::AdapterInverse(double y, double* out) noexcept {
    return SafeCall([&] {
        const double a = FEchelleLog ? FAmpliLog : FAmpli;
        // A zero slope comes from a flat target range or a degenerate source range; every x then
        // maps to the same value and no inverse exists.
        if (a == 0) throw std::domain_error(i18n::_("Division par zéro"));
        double r = FEchelleLog ? std::pow(10.0, (y - FOffsetLog) / FAmpliLog) : (y - FOffset) / FAmpli;
        if (std::isinf(r) && std::isfinite(y))
            throw std::overflow_error(i18n::_("Débordement en virgule flottante"));
        *out = r;
    });
}

HRESULT TAdaptationReelToReel::Set_EchelleLog(int16_t valeur) noexcept {
    return SafeCall([&] {
        FEchelleLog = valeur != 0;
        // Switching on recomputes everything from the stored ranges. From the initial 0..1 onto
        // 0..1, the minimum becomes 1e-6, FAmpliLog 1/6 and FOffsetLog 1. Switching off recomputes
        // nothing, so the corrected bounds stay.
        if (FEchelleLog) {
            TCoefficients c = Plages(FMin1, FMax1, FMin2, FMax2);
            FAmpli = c.ampli;
            FOffset = c.offset;
            FAmpliLog = c.ampliLog;
            FOffsetLog = c.offsetLog;
        }
    });
}

HRESULT TAdaptationReelToReel::Get_EchelleLog(int16_t* out) noexcept {
    *out = FEchelleLog ? -1 : 0;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Ampli(double* out) noexcept {
    *out = FAmpli;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Set_Ampli(double valeur) noexcept {
    // Overrides the linear slope without touching the ranges; the next DefinirPlages replaces it,
    // and Adapter ignores it in logarithmic mode.
    FAmpli = valeur;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Offset(double* out) noexcept {
    *out = FOffset;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Set_Offset(double valeur) noexcept {
    FOffset = valeur;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Min1(double* out) noexcept {
    *out = FMin1;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Max1(double* out) noexcept {
    *out = FMax1;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Min2(double* out) noexcept {
    *out = FMin2;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_Max2(double* out) noexcept {
    *out = FMax2;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_AmpliLog(double* out) noexcept {
    *out = FAmpliLog;
    return S_OK;
}
HRESULT TAdaptationReelToReel::Get_OffsetLog(double* out) noexcept {
    *out = FOffsetLog;
    return S_OK;
}
