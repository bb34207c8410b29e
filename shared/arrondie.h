// The processing library's shared rounding and number-text object, and NaN-aware comparisons.
#pragma once

#include "shared/unknown.h"

#include <cstdint>
#include <string>

// Booleans are 16-bit: 0 false, -1 true, any other value read as true.
struct IArrondie : IUnknown {
    // Callers reach these methods by their position in the vtable, so inserting, removing or
    // reordering one breaks every binary built against the earlier layout.
    PIROX_IID("{DCAC2C15-13FD-4CC4-9572-3C5D02B10DF8}")
    virtual HRESULT AuQuart(double aValue, int32_t aTypeArrondie, double* out) noexcept = 0;
    // The digit count is 8 bits wide here but 32 bits in Applique: an int of 256 passed here
    // converts to 0.
    virtual HRESULT NotationIngenieur(double Valeur, uint8_t aChiffreSignificatif,
                                      int16_t ZeroNonSignificatif, std::string* out) noexcept = 0;
    // Being noexcept, an implementation must turn a failed string allocation into an HRESULT; an
    // exception that escapes ends the program.
    virtual HRESULT NotationIngenieurSansArrondi(double Valeur, int16_t ZeroNonSignificatif,
                                                 std::string* out) noexcept = 0;
    // "+INF", "-INF" and "?" for the infinities and NaN; otherwise the value in the current settings.
    virtual HRESULT Notation(double Valeur, std::string* out) noexcept = 0;
    // The flags and the exponent are all integers, so swapped arguments still compile: an exponent
    // of 3 landing in ForcePuissance reads as true.
    virtual HRESULT NotationHybride(double aValeur, int32_t aChiffreApresVirgule, int32_t aSeuilMin,
                                    int32_t aSeuilMax, int16_t ForcePuissance, int32_t ValeurForcePuissance,
                                    int16_t ResultatAvecPuissance, std::string* out) noexcept = 0;
    virtual HRESULT Applique(int32_t aTypeNotation, int16_t aZeroNonSignificatif,
                             int32_t aChiffreSignificatifIngenieur, int32_t aChiffreApresVirguleHybride,
                             int32_t aSeuilMinHybride, int32_t aSeuilMaxHybride,
                             double aSeuilZero) noexcept = 0;
    // Gives back six of the seven values Applique takes: aSeuilZero is not among them, so a caller
    // that saves and reapplies the settings must keep it itself.
    virtual HRESULT RecupereParametreNotation(int32_t* atypeNotation, int16_t* aZeroNonSignificatif,
                                              int32_t* aChiffreSignificatifIngenieur,
                                              int32_t* aChiffreApresVirguleHybride, int32_t* aSeuilMinHybride,
                                              int32_t* aSeuilMaxHybride) noexcept = 0;
    // Takes the exponent without the separate ForcePuissance flag that NotationHybride has; a
    // double argument widens to long double without loss.
    virtual HRESULT NotationEx(long double Valeur, int32_t ValeurForcePuissance,
                               int16_t ResultatAvecPuissance, int16_t ForcePrecisionADeux,
                               int32_t aForcePrecision, int16_t aAvecZero, std::string* out) noexcept = 0;
    virtual HRESULT QuelPuissance(double aValue, int32_t* out) noexcept = 0;
    virtual HRESULT QuelPuissanceAutoriseModeHybide(double aValue, int32_t* out) noexcept = 0;
    virtual HRESULT AuDixieme(double aValue, int32_t aTypeArrondie, double* out) noexcept = 0;
    virtual HRESULT Notation_AvecPrecision(double Valeur, int32_t aForcePrecision, int16_t aAvecZero,
                                           std::string* out) noexcept = 0;
};
