/*
 * Exposes the number formatter through the IArrondie interface and holds the one instance that the
 * library shares. Calls are forwarded to FFctArrondie inside SafeCall, which turns raised errors
 * into an HRESULT, and int16_t flags become bool by a test against zero. CreePartage has to run
 * before Partage gives anything but null. The comparisons at the end are independent of that
 * object and rest on one three-way order that leaves NaN to its callers.
 */
#include "processing/arrondie/arrondie.h"

#include <cmath>

namespace {
std::unique_ptr<TArrondie>& Unique() {
    // Built empty on the first call, which avoids depending on the initialization order of globals
    // in other source files.
    static std::unique_ptr<TArrondie> a;
    return a;
}
// Texts of the values that the formatter does not write; nullptr for the others.
const char* TexteSpecial(double v) {
    // NaN needs its own test: it compares unequal to everything, itself included, so an equality
    // like the two below would never catch it.
    if (std::isnan(v)) return "?";
    if (v == INFINITY) return "+INF";
    if (v == -INFINITY) return "-INF";
    return nullptr;
}
} // namespace

void TArrondie::CreePartage() {
    // A second call destroys the previous object, so pointers obtained earlier from Partage would
    // dangle.
    Unique() = std::make_unique<TArrondie>();
}
void TArrondie::LiberePartage() {
    Unique().reset();
}
TArrondie* TArrondie::Partage() {
    // Null before CreePartage and after LiberePartage; the caller borrows the pointer and must not
    // delete it.
    return Unique().get();
}

HRESULT TArrondie::QueryInterface(const TGUID& iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    // No AddRef accompanies the returned pointer, since counting does nothing here. Any other
    // identifier leaves the output null.
    if (iid == IUnknown::IID || iid == IArrondie::IID) {
        *out = static_cast<IArrondie*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT TArrondie::AuQuart(double aValue, int32_t aTypeArrondie, double* out) noexcept {
    return SafeCall([&] { *out = static_cast<double>(FFctArrondie.AuQuart(aValue, aTypeArrondie)); });
}
HRESULT TArrondie::AuDixieme(double aValue, int32_t aTypeArrondie, double* out) noexcept {
    return SafeCall([&] { *out = static_cast<double>(FFctArrondie.AuDixieme(aValue, aTypeArrondie)); });
}
HRESULT TArrondie::NotationIngenieur(double Valeur, uint8_t aChiffreSignificatif, int16_t ZeroNonSignificatif,
                                     std::string* out) noexcept {
    return SafeCall([&] {
        *out =
            FFctArrondie.NotationIngenieur(Valeur, aChiffreSignificatif, ZeroNonSignificatif != 0, true, 0);
    });
}
HRESULT TArrondie::NotationIngenieurSansArrondi(double Valeur, int16_t ZeroNonSignificatif,
                                                std::string* out) noexcept {
    return SafeCall(
        [&] { *out = FFctArrondie.NotationIngenieurSansArrondi(Valeur, ZeroNonSignificatif != 0, true); });
}
HRESULT TArrondie::Notation(double Valeur, std::string* out) noexcept {
    return SafeCall([&] {
        // NaN and the infinities get their fixed text here and never reach the formatter.
        const char* special = TexteSpecial(Valeur);
        *out = special ? std::string(special) : FFctArrondie.Notation(Valeur, false, 0, true, false, -1, 0);
    });
}
HRESULT TArrondie::NotationHybride(double aValeur, int32_t aChiffreApresVirgule, int32_t aSeuilMin,
                                   int32_t aSeuilMax, int16_t ForcePuissance, int32_t ValeurForcePuissance,
                                   int16_t ResultatAvecPuissance, std::string* out) noexcept {
    return SafeCall([&] {
        *out = FFctArrondie.NotationHybride(aValeur, aChiffreApresVirgule, aSeuilMin, aSeuilMax,
                                            ForcePuissance != 0, ValeurForcePuissance,
                                            ResultatAvecPuissance != 0, 0);
    });
}
HRESULT TArrondie::Applique(int32_t aTypeNotation, int16_t aZeroNonSignificatif,
                            int32_t aChiffreSignificatifIngenieur, int32_t aChiffreApresVirguleHybride,
                            int32_t aSeuilMinHybride, int32_t aSeuilMaxHybride, double aSeuilZero) noexcept {
    return SafeCall([&] {
        // The settings go to the single FFctArrondie of this object. Through Partage, a change
        // made by one user therefore concerns the others too.
        FFctArrondie.Applique(aTypeNotation, aZeroNonSignificatif != 0, aChiffreSignificatifIngenieur,
                              aChiffreApresVirguleHybride, aSeuilMinHybride, aSeuilMaxHybride, aSeuilZero);
    });
}
HRESULT TArrondie::RecupereParametreNotation(int32_t* atypeNotation, int16_t* aZeroNonSignificatif,
                                             int32_t* aChiffreSignificatifIngenieur,
                                             int32_t* aChiffreApresVirguleHybride, int32_t* aSeuilMinHybride,
                                             int32_t* aSeuilMaxHybride) noexcept {
    return SafeCall([&] {
        // All six pointers are dereferenced, so a caller must supply each one even when it wants a
        // single setting.
        FFctArrondie.RecupereParametreNotation(*atypeNotation, *aZeroNonSignificatif,
                                               *aChiffreSignificatifIngenieur, *aChiffreApresVirguleHybride,
                                               *aSeuilMinHybride, *aSeuilMaxHybride);
    });
}
HRESULT TArrondie::NotationEx(long double Valeur, int32_t ValeurForcePuissance, int16_t ResultatAvecPuissance,
                              int16_t ForcePrecisionADeux, int32_t aForcePrecision, int16_t aAvecZero,
                              std::string* out) noexcept {
    return SafeCall([&] {
        *out = FFctArrondie.Notation(Valeur, true, ValeurForcePuissance, ResultatAvecPuissance != 0,
                                     ForcePrecisionADeux != 0, aForcePrecision, aAvecZero);
    });
}
HRESULT TArrondie::QuelPuissance(double aValue, int32_t* out) noexcept {
    // Same computation as QuelPuissanceAutoriseModeHybide; only the last argument, false here and
    // true there, tells them apart.
    return SafeCall([&] { *out = FFctArrondie.QuelPuissance(aValue, false); });
}
HRESULT TArrondie::QuelPuissanceAutoriseModeHybide(double aValue, int32_t* out) noexcept {
    return SafeCall([&] { *out = FFctArrondie.QuelPuissance(aValue, true); });
}
HRESULT TArrondie::Notation_AvecPrecision(double Valeur, int32_t aForcePrecision, int16_t aAvecZero,
                                          std::string* out) noexcept {
    return SafeCall([&] {
        if (const char* special = TexteSpecial(Valeur)) {
            *out = std::string(special);
            return;
        }
        // Formatting into a local keeps the caller's string unchanged when the formatter fails,
        // because OleCheck raises before the assignment.
        std::string texte;
        // The formatter reports its failures as a status: raise it again so that it reaches our caller.
        OleCheck(FFctArrondie.Notation_AvecPrecision(Valeur, aForcePrecision, aAvecZero, &texte));
        *out = texte;
    });
}

namespace {
// Order of two values, NaN excluded: -1, 0 or 1.
int Compare(double a, double b) {
    // Two infinities are ranked by sign: +INF against -INF gives 1 - 0 = 1, and +INF against +INF
    // gives 1 - 1 = 0, hence equal.
    if (std::isinf(a) && std::isinf(b)) return (a > 0) - (b > 0);
    if (!std::isinf(a) && !std::isinf(b)) return a < b ? -1 : (a > b ? 1 : 0);
    // Exactly one operand is infinite from here on, so its sign alone decides: a = -INF gives -1
    // for any finite b, and b = -INF gives 1.
    if (std::isinf(a)) return a > 0 ? 1 : -1;
    return b > 0 ? -1 : 1;
}
} // namespace

// The NaN tests must come before Compare, which would answer 0, meaning equal, for a NaN against a
// finite number.
bool SuperieurSansNaN(double a, double b) noexcept {
    return !std::isnan(a) && !std::isnan(b) && Compare(a, b) > 0;
}
bool SuperieurOuEgalSansNaN(double a, double b) noexcept {
    // Here the NaN tests change the result: without them NaN against 1.0 would compare as 0 and
    // pass the >= 0 test.
    return !std::isnan(a) && !std::isnan(b) && Compare(a, b) >= 0;
}
bool InferieurSansNaN(double a, double b) noexcept {
    return !std::isnan(a) && !std::isnan(b) && Compare(a, b) < 0;
}
bool InferieurOuEgalSansNaN(double a, double b) noexcept {
    return !std::isnan(a) && !std::isnan(b) && Compare(a, b) <= 0;
}
