// The shared rounding object of the processing library, and the NaN-aware ordered comparisons.
#pragma once

#include "core/base/texte/fctarrondie.h"
#include "shared/arrondie.h"

#include <memory>

// Not reference-counted: acquiring and releasing do nothing; the root frees it.
class TArrondie : public IArrondie {
public:
    // The constructor is public because CreePartage builds the object through std::make_unique,
    // which could not reach a private one.
    TArrondie() = default;
    virtual ~TArrondie() = default;
    // Copying is barred, as a copy would carry its own formatter and its settings would drift from
    // those of the shared object.
    TArrondie(const TArrondie&) = delete;
    TArrondie& operator=(const TArrondie&) = delete;

    // The one object of the library, made by the root and freed by its CleanBeforeNil.
    static void CreePartage();
    // Ends the life of the shared object whatever pointers are still held, so its users must be
    // done with it first.
    static void LiberePartage();
    // Gives a borrowed pointer, null while no shared object exists.
    static TArrondie* Partage();

    // The constant 0 says nothing about lifetime: a smart pointer on this interface neither keeps
    // the object alive nor frees it.
    uint32_t AddRef() noexcept override { return 0; }
    uint32_t Release() noexcept override { return 0; }
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override;

    HRESULT AuQuart(double aValue, int32_t aTypeArrondie, double* out) noexcept override;
    HRESULT NotationIngenieur(double Valeur, uint8_t aChiffreSignificatif, int16_t ZeroNonSignificatif,
                              std::string* out) noexcept override;
    HRESULT NotationIngenieurSansArrondi(double Valeur, int16_t ZeroNonSignificatif,
                                         std::string* out) noexcept override;
    HRESULT Notation(double Valeur, std::string* out) noexcept override;
    HRESULT NotationHybride(double aValeur, int32_t aChiffreApresVirgule, int32_t aSeuilMin,
                            int32_t aSeuilMax, int16_t ForcePuissance, int32_t ValeurForcePuissance,
                            int16_t ResultatAvecPuissance, std::string* out) noexcept override;
    HRESULT Applique(int32_t aTypeNotation, int16_t aZeroNonSignificatif,
                     int32_t aChiffreSignificatifIngenieur, int32_t aChiffreApresVirguleHybride,
                     int32_t aSeuilMinHybride, int32_t aSeuilMaxHybride, double aSeuilZero) noexcept override;
    HRESULT RecupereParametreNotation(int32_t* atypeNotation, int16_t* aZeroNonSignificatif,
                                      int32_t* aChiffreSignificatifIngenieur,
                                      int32_t* aChiffreApresVirguleHybride, int32_t* aSeuilMinHybride,
                                      int32_t* aSeuilMaxHybride) noexcept override;
    // The value is a long double here, while Notation takes a double. The two flags count as true
    // when nonzero, but aAvecZero is handed to the formatter as the number it is.
    HRESULT NotationEx(long double Valeur, int32_t ValeurForcePuissance, int16_t ResultatAvecPuissance,
                       int16_t ForcePrecisionADeux, int32_t aForcePrecision, int16_t aAvecZero,
                       std::string* out) noexcept override;
    HRESULT QuelPuissance(double aValue, int32_t* out) noexcept override;
    HRESULT QuelPuissanceAutoriseModeHybide(double aValue, int32_t* out) noexcept override;
    HRESULT AuDixieme(double aValue, int32_t aTypeArrondie, double* out) noexcept override;
    HRESULT Notation_AvecPrecision(double Valeur, int32_t aForcePrecision, int16_t aAvecZero,
                                   std::string* out) noexcept override;

private:
    // Holds the state of the object: Applique hands it the notation settings and
    // RecupereParametreNotation reads them back.
    TFctArrondie FFctArrondie;
};

// Ordered comparisons that answer false whenever an operand is NaN (infinities ordered as usual).
bool SuperieurSansNaN(double a, double b) noexcept;
// Not the negation of InferieurSansNaN: with a = NaN and b = 1 both answer false, so replacing one
// by the negated other changes the result.
bool SuperieurOuEgalSansNaN(double a, double b) noexcept;
bool InferieurSansNaN(double a, double b) noexcept;
bool InferieurOuEgalSansNaN(double a, double b) noexcept;
