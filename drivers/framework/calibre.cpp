/*
 * Converts between raw converter values and volts by a straight line through the two ends of a
 * range. The two free functions do the arithmetic, and TCalibre passes them the ends that Init
 * stored. Both directions clamp their input, so a value beyond the range gives the nearer end.
 */
#include "drivers/framework/calibre.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <algorithm>
#include <cmath>

// The ends may run in either direction, hence the min and max before the clamp; minN and maxN must
// differ, as their distance is the divisor. On -10..10 V over raw 0..1000, 250 gives -5 V and 1200
// gives 10 V.
double ConversionNumeriqueAnalogique(int32_t n, double minA, double maxA, int32_t minN, int32_t maxN) noexcept {
    const int32_t bas = std::min(minN, maxN), haut = std::max(minN, maxN);
    const int32_t borne = std::clamp(n, bas, haut);
    // The differences are taken in double because maxN - minN could overflow an int32_t.
    return minA + (maxA - minA) * (static_cast<double>(borne) - minN) / (static_cast<double>(maxN) - minN);
}

int32_t ConversionAnalogiqueNumerique(double x, double minA, double maxA, int32_t minN, int32_t maxN) {
    // clamp would let a NaN through, and converting it to an integer is undefined.
    if (std::isnan(x)) LeveErreurNiveau1(i18n::_("Conversion impossible : la valeur n'est pas un nombre"));
    const double borne = std::clamp(x, std::min(minA, maxA), std::max(minA, maxA));
    const double n =
        std::nearbyint(minN + (borne - minA) * (static_cast<double>(maxN) - minN) / (maxA - minA));
    // Catches a range whose voltage ends are equal: the division is then 0 / 0.
    if (std::isnan(n)) LeveErreurNiveau1(i18n::_("Conversion impossible : la valeur n'est pas un nombre"));
    // Clamped once more after rounding, so the cast stays within the raw ends. On -10..10 V over
    // 0..4095, 0 V gives 2047.5, rounded to 2048.
    return static_cast<int32_t>(std::clamp(n, static_cast<double>(std::min(minN, maxN)),
                                           static_cast<double>(std::max(minN, maxN))));
}

// The ends differ from the start, so both conversions are defined even before the driver calls
// Init.
TCalibre::TCalibre(TCarte* aParent) : FParent(aParent) { Init("", 0.0, 1.0, 0, 1); }

// Leaves FActif as it is: renaming or rescaling a range does not switch it.
void TCalibre::Init(const std::string& aNom, double aMinAnalogique, double aMaxAnalogique, int32_t aMinNumerique,
                    int32_t aMaxNumerique) {
    FNom = aNom;
    FMinAnalogique = aMinAnalogique;
    FMaxAnalogique = aMaxAnalogique;
    FMinNumerique = aMinNumerique;
    FMaxNumerique = aMaxNumerique;
}

double TCalibre::NumeriqueToAnalogique(int32_t n) const noexcept {
    return ConversionNumeriqueAnalogique(n, FMinAnalogique, FMaxAnalogique, FMinNumerique, FMaxNumerique);
}

int32_t TCalibre::AnalogiqueToNumerique(double x) const {
    return ConversionAnalogiqueNumerique(x, FMinAnalogique, FMaxAnalogique, FMinNumerique, FMaxNumerique);
}

HRESULT TCalibre::Get_Nom(std::string* out) noexcept { return SafeCall([&] { *out = FNom; }); }
HRESULT TCalibre::Get_MinAnalogique(double* out) noexcept { return SafeCall([&] { *out = FMinAnalogique; }); }
HRESULT TCalibre::Get_MaxAnalogique(double* out) noexcept { return SafeCall([&] { *out = FMaxAnalogique; }); }
HRESULT TCalibre::Get_MinNumerique(int32_t* out) noexcept { return SafeCall([&] { *out = FMinNumerique; }); }
HRESULT TCalibre::Get_MaxNumerique(int32_t* out) noexcept { return SafeCall([&] { *out = FMaxNumerique; }); }
HRESULT TCalibre::Get_Actif(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(FActif != 0); }); }
HRESULT TCalibre::Set_Actif(WordBool actif) noexcept { return SafeCall([&] { FActif = ToWordBool(actif != 0); }); }
