// Number formatting of the whole system: engineering notation (exponent a multiple of 3) and hybrid
// notation (fixed decimals between two powers of ten), the power of ten used to pick a unit prefix,
// and rounding of axis bounds to graduation steps. Intermediate arithmetic is 80-bit extended.
#pragma once

#include "shared/safecall.h"

#include <cstdint>
#include <string>

class TFctArrondie {
public:
    TFctArrondie() = default;

    void Applique(int32_t aTypeNotation, bool aZeroNonSignificatif, int32_t aChiffreSignificatifIngenieur,
                  int32_t aChiffreApresVirguleHybride, int32_t aSeuilMinHybride, int32_t aSeuilMaxHybride,
                  double aSeuilZero);
    // Six settings (not the zero threshold); aZeroNonSignificatif as a 16-bit Boolean (-1 true, 0 false).
    void RecupereParametreNotation(int32_t& atypeNotation, int16_t& aZeroNonSignificatif,
                                   int32_t& aChiffreSignificatifIngenieur, int32_t& aChiffreApresVirguleHybride,
                                   int32_t& aSeuilMinHybride, int32_t& aSeuilMaxHybride) const;

    // The text of a value in the current notation (empty for a notation type other than 0 and 1).
    std::string Notation(long double Valeur, bool ForcePuissance, int32_t ValeurForcePuissance,
                         bool ResultatAvecPuissance, bool ForcePrecisionADeux, int32_t aForcePrecision,
                         int16_t aAvecZero) const;
    // Notation with no forced power, the power written and the given precision; failures come back as
    // a status (the convention of calls between deliverables).
    HRESULT Notation_AvecPrecision(double Valeur, int32_t aForcePrecision, int16_t aAvecZero,
                                   std::string* resultat) const noexcept;
    std::string NotationIngenieur(long double Valeur, int32_t aChiffreSignificatif, bool ZeroNonSignificatif,
                                  bool ChiffreSignificatif, int32_t aValeurForcePuissance) const;
    // The general 15-digit text; the flags have no effect.
    std::string NotationIngenieurSansArrondi(long double Valeur, bool ZeroNonSignificatif,
                                             bool ChiffreSignificatif) const;
    std::string NotationHybride(long double aValeur, int32_t aChiffreApresVirgule, int32_t aSeuilMin,
                                int32_t aSeuilMax, bool ForcePuissance, int32_t ValeurForcePuissance,
                                bool ResultatAvecPuissance, int16_t aAvecZero) const;
    // The value as a mantissa for the forced power of ten p.
    std::string NotationAvecPuissanceP(long double Valeur, int32_t p, int32_t aChiffreApresVirgule,
                                       bool ZeroNonSignificatif, bool ResultatAvecPuissance) const;
    // The power of ten p that brings |v| x 10^p into [1, 1000) (0 inside the hybrid range when allowed).
    int32_t QuelPuissance(double aValue, bool AutoriseModeHybide) const;
    // Graduation rounding; aTypeArrondie 0 up, 1 down, 2 nearest, 3 away from zero.
    long double AuDixieme(long double aValue, int32_t aTypeArrondie) const;
    long double AuQuart(long double aValue, int32_t aTypeArrondie) const;

    int32_t FTypeNotation = 0;
    int32_t FChiffreSignificatifIngenieur = 0;
    bool FZeroNonSignificatif = false;
    int32_t FChiffreApresVirguleHybride = 0;
    int32_t FSeuilMinHybride = 0;
    int32_t FSeuilMaxHybride = 0;
    double FSeuilZero = 1e-16;

private:
    bool DansPlageHybride(long double v, int32_t seuilMin, int32_t seuilMax) const;
};
