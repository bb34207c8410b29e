/*
 * Writes numbers as text in engineering or hybrid notation and rounds values to graduation steps.
 * Notation applies the zero threshold and the precision overrides, then hands over to one of the
 * two notations; the hybrid one passes on to the engineering form outside its range and to a given
 * exponent when a power is forced. Those two forms split the scaled magnitude into an integer part
 * and rounded decimals held as integers, carry between them, and mostly let TexteNombre assemble
 * the text. Graduation rounding ignores the settings and works on the leading digits.
 */
#include "core/base/texte/fctarrondie.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Powers of ten, exact up to 10^27 in the extended format. Inlined, as the next one: the formatters
// chain them with the conversions to integers.
[[gnu::always_inline]] inline long double Puissance10(int e) {
    static const long double table[] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
        1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    if (e >= 0 && e <= 27) return table[e];
    if (e < 0 && e >= -27) return 1.0L / table[-e];
    return std::pow(10.0L, static_cast<long double>(e));
}

// x x 10^e with a single rounding while |e| <= 27.
[[gnu::always_inline]] inline long double FoisPuissance10(long double x, int e) {
    if (e >= 0) return x * Puissance10(e);
    // Dividing by an exact power avoids the error of 10^-n, which has no exact binary form.
    if (e >= -27) return x / Puissance10(-e);
    return x * Puissance10(e);
}

int NombreChiffres(unsigned long long i) {
    int n = 1;
    while (i >= 10) {
        i /= 10;
        ++n;
    }
    return n;
}

// |nearbyint(x)| in the default rounding (to nearest, ties to even), without the status save and
// restore of the library call: below 2^63 the sum with 2^63 keeps no fraction in the extended format.
long double EntierProche(long double x) {
    constexpr long double k2p63 = 9223372036854775808.0L;
    long double a = std::fabs(x);
    // From 2^63 on, the 64-bit mantissa has no room for a fraction, so the value is already whole.
    if (a < k2p63) a = (a + k2p63) - k2p63;
    return a;
}

// The 15-digit text of x (>= 1000) reads "1000": only within a hair of 1000.
bool LuMille(long double x) {
    return x < 1000.0001L && FloatToStr(x, '.') == "1000";
}

// The 15-digit text of x (<= 1) reads "1": only within a hair of 1.
bool LuUn(long double x) {
    return x > 0.9999L && FloatToStr(x, '.') == "1";
}

// A number's parts: sign, integer part, decimals (the digits of f padded on the left to n, trailing
// zeros removed unless kept) and exponent.
struct TPartiesNombre {
    bool moins = false;
    unsigned long long entier = 0;
    unsigned long long f = 0;
    int n = 0;
    bool garderZeros = false;
    char sep = '.';
    int exposant = 0; // 0: none written
};

// The text of the parts, written at once; out of line, so the arithmetic of the callers keeps its frame.
[[gnu::noinline]] std::string TexteNombre(const TPartiesNombre& x) {
    // fill_n and copy below do not check fin: the buffer is large enough because the callers keep
    // n at 18 or less.
    char buf[80];
    char* p = buf;
    char* const fin = buf + sizeof buf;
    if (x.moins) *p++ = '-';
    p = std::to_chars(p, fin, x.entier).ptr;
    if (x.n > 0) {
        char chiffres[24];
        char* d = std::to_chars(chiffres, chiffres + sizeof chiffres, x.f).ptr;
        // Counted before the trailing zeros go, so the digits keep their place: f = 50 with n = 3
        // needs one leading zero and reads .050, or .05 once trimmed.
        const int zerosTete = d - chiffres < x.n ? x.n - static_cast<int>(d - chiffres) : 0;
        if (!x.garderZeros)
            while (d > chiffres && d[-1] == '0') --d;
        // Without kept zeros, a zero f writes no separator.
        if (d > chiffres) {
            *p++ = x.sep;
            p = std::fill_n(p, zerosTete, '0');
            p = std::copy(chiffres, d, p);
        }
    }
    if (x.exposant != 0) {
        *p++ = 'E';
        p = std::to_chars(p, fin, x.exposant).ptr;
    }
    return std::string(buf, static_cast<size_t>(p - buf));
}

void Exposant(std::string& r, char lettre, int e) {
    r += lettre;
    r += std::to_string(e);
}

std::string Majuscules(std::string s) {
    std::replace(s.begin(), s.end(), 'e', 'E');
    return s;
}

unsigned long long Entier(long double v) {
    if (!(v > 0)) return 0;
    // Capped below 2^64 (about 1.84e19), since converting a larger value is undefined.
    if (v >= 1.8e19L) return 18'000'000'000'000'000'000ull;
    return static_cast<unsigned long long>(v);
}

std::string NonFini(long double v) { return FloatToStr(v, '.'); }

} // namespace

void TFctArrondie::Applique(int32_t aTypeNotation, bool aZeroNonSignificatif, int32_t aChiffreSignificatifIngenieur,
                            int32_t aChiffreApresVirguleHybride, int32_t aSeuilMinHybride,
                            int32_t aSeuilMaxHybride, double aSeuilZero) {
    FTypeNotation = aTypeNotation;
    FZeroNonSignificatif = aZeroNonSignificatif;
    FChiffreSignificatifIngenieur = aChiffreSignificatifIngenieur;
    FChiffreApresVirguleHybride = aChiffreApresVirguleHybride;
    FSeuilMinHybride = aSeuilMinHybride;
    FSeuilMaxHybride = aSeuilMaxHybride;
    FSeuilZero = aSeuilZero;
}

void TFctArrondie::RecupereParametreNotation(int32_t& atypeNotation, int16_t& aZeroNonSignificatif,
                                             int32_t& aChiffreSignificatifIngenieur,
                                             int32_t& aChiffreApresVirguleHybride, int32_t& aSeuilMinHybride,
                                             int32_t& aSeuilMaxHybride) const {
    atypeNotation = FTypeNotation;
    aZeroNonSignificatif = FZeroNonSignificatif ? -1 : 0;
    aChiffreSignificatifIngenieur = FChiffreSignificatifIngenieur;
    aChiffreApresVirguleHybride = FChiffreApresVirguleHybride;
    aSeuilMinHybride = FSeuilMinHybride;
    aSeuilMaxHybride = FSeuilMaxHybride;
}

std::string TFctArrondie::Notation(long double Valeur, bool ForcePuissance, int32_t ValeurForcePuissance,
                                   bool ResultatAvecPuissance, bool ForcePrecisionADeux, int32_t aForcePrecision,
                                   int16_t aAvecZero) const {
    long double v = Valeur;
    // Residues around zero read as 0; NaN fails the comparison and passes through.
    if (std::fabs(v) <= FSeuilZero) v = 0;
    int32_t precIngenieur = FChiffreSignificatifIngenieur;
    int32_t precHybride = FChiffreApresVirguleHybride;
    // The later override wins: a forced power may set 5 digits, and an aForcePrecision other than
    // -1 replaces that.
    if (ForcePuissance && ForcePrecisionADeux) precIngenieur = precHybride = 5;
    if (aForcePrecision != -1) precIngenieur = precHybride = aForcePrecision;
    switch (FTypeNotation) {
    // ValeurForcePuissance alone steers the engineering form, 0 meaning no forced power;
    // ForcePuissance and ResultatAvecPuissance are not passed to it.
    case 0:
        return NotationIngenieur(v, precIngenieur, FZeroNonSignificatif || aAvecZero != 0, true,
                                 ValeurForcePuissance);
    case 1:
        return NotationHybride(v, precHybride, FSeuilMinHybride, FSeuilMaxHybride, ForcePuissance,
                               ValeurForcePuissance, ResultatAvecPuissance, aAvecZero);
    default:
        return {};
    }
}

HRESULT TFctArrondie::Notation_AvecPrecision(double Valeur, int32_t aForcePrecision, int16_t aAvecZero,
                                             std::string* resultat) const noexcept {
    return SafeCall([&] {
        // Built in a local first, so *resultat stays as it was if Notation raises; a null resultat
        // is accepted.
        std::string r = Notation(Valeur, false, 0, true, false, aForcePrecision, aAvecZero);
        if (resultat) *resultat = std::move(r);
    });
}

std::string TFctArrondie::NotationIngenieurSansArrondi(long double Valeur, bool, bool) const {
    return FloatToStr(Valeur);
}

// Finds the exponent e, cuts out the integer part i, rounds the rest to n decimals as the integer
// f, then carries. With 4 significant digits, 12346 gives e = 3, i = 12, n = 2, a remainder of 346
// and f = 35, hence 12.35E3.
std::string TFctArrondie::NotationIngenieur(long double Valeur, int32_t aChiffreSignificatif,
                                            bool ZeroNonSignificatif, bool ChiffreSignificatif,
                                            int32_t aValeurForcePuissance) const {
    // All digits: the value still in the forced power's unit (kV for 2500 V forced to 3).
    if (aChiffreSignificatif == -2)
        return FloatToStr(aValeurForcePuissance != 0 ? FoisPuissance10(Valeur, -aValeurForcePuissance) : Valeur);
    if (!std::isfinite(Valeur)) return NonFini(Valeur);
    const char sep = PiroxSeparateurDecimal();
    // At most 18 digits, so that f and 10^n fit an unsigned 64-bit integer.
    const int demande = std::min<int32_t>(aChiffreSignificatif, 18);
    long double v = Valeur;
    if (aValeurForcePuissance != 0) v = FoisPuissance10(v, -aValeurForcePuissance);

    // Exponent: a multiple of 3 that brings the magnitude into [1, 1000).
    long double a = std::fabs(v);
    int k = 0;
    if (a != 0) {
        // A magnitude that reads 1000 stays at the lower exponent; i is then 1000 and becomes 1
        // with e + 3 further down. One that reads 1 stops the other loop, so 0.001 gives 1E-3.
        if (a >= 1) {
            while (FoisPuissance10(a, -3 * k) >= 1000 && !LuMille(FoisPuissance10(a, -3 * k))) ++k;
        } else {
            while (FoisPuissance10(a, 3 * k) <= 1 && !LuUn(FoisPuissance10(a, 3 * k))) ++k;
            // Guard against values stored just below a decimal step.
            a += Puissance10(-(3 * k + demande + 10));
        }
    }
    int e = a > 1 ? 3 * k : -3 * k;

    unsigned long long i = Entier(FoisPuissance10(a, -e));
    int n = demande;
    // The integer digits use up part of the precision. At n = 0, f is 0 or 1 and only serves to
    // round i; below that the rest counts for nothing.
    if (ChiffreSignificatif) n = demande - NombreChiffres(i);
    const long double reste = a - FoisPuissance10(static_cast<long double>(i), e);
    unsigned long long f = Entier(EntierProche(FoisPuissance10(reste, n - e)));
    if (static_cast<long double>(f) >= Puissance10(n)) {
        ++i;
        f = 0;
    }
    // 999.96 with 4 digits carries up to 1000, rewritten as 1E3 to keep the mantissa below 1000.
    if (i >= 1000) {
        i = 1;
        e += 3;
    }
    // The carry may have changed the number of integer digits: 9.996 with 3 digits had n = 2 and f
    // = 100, became 10, and now has room for one decimal.
    if (ChiffreSignificatif) n = demande - NombreChiffres(i);

    if (ChiffreSignificatif) {
        auto arrondiA = [&](unsigned long long pas) {
            i = static_cast<unsigned long long>(std::nearbyint(static_cast<long double>(i) / pas)) * pas;
        };
        // Fewer digits are asked for than i has: 126 becomes 130 with two digits; a tie goes to
        // the even multiple, so 125 becomes 120.
        if (demande == 2 && i >= 100 && i <= 999) arrondiA(10);
        if (demande == 1) {
            if (i >= 100 && i <= 999) arrondiA(100);
            if (i >= 10 && i <= 99) arrondiA(10);
        }
        // 970 to one digit rounds up to 1000, so the exponent has to move here too.
        if (i >= 1000) {
            i = 1;
            e += 3;
        }
    }

    return TexteNombre({!(v >= 0), i, f, n, ZeroNonSignificatif, sep, e});
}

bool TFctArrondie::DansPlageHybride(long double v, int32_t seuilMin, int32_t seuilMax) const {
    // The thresholds are held in single precision: 10^-3 lies just above 0.001, 10^-2 just below 0.01.
    const long double haut = static_cast<float>(Puissance10(seuilMax));
    const long double bas = static_cast<float>(Puissance10(seuilMin));
    const long double a = std::fabs(v);
    // Both bounds belong to the range: 0.01 is inside for seuilMin = -2, but 0.001 is outside for
    // -3. Zero is outside while bas is above zero, so NotationHybride gives it to the engineering
    // form.
    return !(a > haut || a < bas);
}

std::string TFctArrondie::NotationHybride(long double aValeur, int32_t aChiffreApresVirgule, int32_t aSeuilMin,
                                          int32_t aSeuilMax, bool ForcePuissance, int32_t ValeurForcePuissance,
                                          bool ResultatAvecPuissance, int16_t aAvecZero) const {
    if (ForcePuissance)
        return NotationAvecPuissanceP(aValeur, ValeurForcePuissance, aChiffreApresVirgule, aAvecZero != 0,
                                      ResultatAvecPuissance);
    if (!std::isfinite(aValeur)) return NonFini(aValeur);
    // Outside the range the precision counts decimals, not significant digits: that is the false
    // passed to NotationIngenieur.
    if (!DansPlageHybride(aValeur, aSeuilMin, aSeuilMax))
        return Majuscules(
            NotationIngenieur(aValeur, aChiffreApresVirgule, aAvecZero != 0 || FZeroNonSignificatif, false, 0));
    const char sep = PiroxSeparateurDecimal();
    const int decimales = aChiffreApresVirgule == -2 ? 18 : aChiffreApresVirgule;
    std::string r = FloatToStrFixed(aValeur, 10, decimales, sep);
    // Zeros are trimmed only when there is a separator, otherwise 100 would shrink to 1; a
    // separator left bare, as in "2.", goes next.
    if (aAvecZero == 0 && r.find(sep) != std::string::npos)
        while (!r.empty() && r.back() == '0') r.pop_back();
    if (!r.empty() && r.back() == sep) r.pop_back();
    return Majuscules(r);
}

// Splits the value as NotationIngenieur does, but with the exponent given and n a fixed count of
// decimals: 2500 with p = 3 and 2 decimals has i = 2 and f = 50, written 2.5E3, or 2.50E3 with
// zeros kept.
std::string TFctArrondie::NotationAvecPuissanceP(long double Valeur, int32_t p, int32_t aChiffreApresVirgule,
                                                 bool ZeroNonSignificatif, bool ResultatAvecPuissance) const {
    if (!std::isfinite(Valeur)) return NonFini(Valeur);
    const char sep = PiroxSeparateurDecimal();
    const long double absV = std::fabs(Valeur);
    const long double q = FoisPuissance10(absV, -p);
    std::string r;
    if (q > 1e15L) {
        r = FloatToStrFixed(q, 3, aChiffreApresVirgule, sep);
    } else if (aChiffreApresVirgule == -2) {
        r = FloatToStr(q, sep);
        if (ResultatAvecPuissance) Exposant(r, 'e', p);
    } else {
        const int n = std::clamp<int32_t>(aChiffreApresVirgule, 0, 18);
        unsigned long long i = Entier(q);
        const int qi = static_cast<long double>(i) > Puissance10(FSeuilMaxHybride)
                           ? QuelPuissance(static_cast<double>(i), true)
                           : 0;
        if (qi != 0) {
            // An integer part too long for the hybrid range: a mantissa for the power p - qi and the
            // exponent it leaves (the whole power when the power is written).
            r = NotationAvecPuissanceP(absV, p - qi, aChiffreApresVirgule, ZeroNonSignificatif, false);
            // With p = 3 and a limit of 10^3, 25000000 has i = 25000 and qi = -3, so the mantissa
            // is 25 for the power 6: 25E6 with the power written, 25E3 without. The call above
            // goes one level deep, as QuelPuissance returns 0 for an integer part from 1 to 999.
            Exposant(r, 'E', ResultatAvecPuissance ? p - qi : -qi);
        } else {
            const long double reste = absV - FoisPuissance10(static_cast<long double>(i), p);
            unsigned long long f = Entier(EntierProche(FoisPuissance10(reste, n - p)));
            if (static_cast<long double>(f) >= Puissance10(n)) {
                ++i;
                f = 0;
            }
            // The exponent written in capitals at once.
            const bool puissance = p != 0 && ResultatAvecPuissance && (i != 0 || f != 0);
            // A value that rounds to zero gets no exponent: 0.001 with p = 3 and 2 decimals reads
            // 0, not 0E3.
            return TexteNombre({!(Valeur >= 0), i, f, n, ZeroNonSignificatif, sep, puissance ? p : 0});
        }
    }
    // The branches that reach this point worked on the magnitude, so the sign is added once, here.
    if (!(Valeur >= 0)) r = "-" + r;
    return Majuscules(r);
}

int32_t TFctArrondie::QuelPuissance(double aValue, bool AutoriseModeHybide) const {
    if (!std::isfinite(aValue)) return 0;
    if (AutoriseModeHybide && FTypeNotation == 1 && DansPlageHybride(aValue, FSeuilMinHybride, FSeuilMaxHybride))
        return 0;
    long double v = std::fabs(static_cast<long double>(aValue));
    int32_t p = 0;
    // p is the power to multiply by, hence the signs: 2500 gives -3 and 0.02 gives 3. Zero passes
    // both loops untouched and keeps p = 0.
    while (v >= 1000) {
        v /= 1000;
        p -= 3;
    }
    while (v < 1 && v != 0) {
        v *= 1000;
        p += 3;
    }
    return p;
}

namespace {

// Leading digits of |v|: d (1 digit, or 2 for the quarter steps) and e with |v| ~ d x 10^e.
void ChiffresDeTete(long double v, int nbChiffres, long long& d, int& e) {
    const long double a = std::fabs(v);
    e = static_cast<int>(std::floor(std::log10(a)));
    long double s = FoisPuissance10(a, -e);
    // The logarithm may land one off near a power of ten, so e is corrected to bring s into [1,
    // 10); a hair below 1 is tolerated.
    if (s >= 10) s = FoisPuissance10(a, -(++e));
    if (s < 1 && std::fabs(s - 1) > 1e-12L) s = FoisPuissance10(a, -(--e));
    // The digits of its 15-significant-digit text.
    std::string t = FloatToStr(s, '.');
    long double lu = 0;
    TexteVersFlottant(t, lu);
    std::string chiffres;
    // A mantissa whose text reads 10 counts as 1 with the next exponent.
    if (lu >= 10) {
        ++e;
        chiffres.push_back('1');
    } else {
        for (char c : t)
            if (c >= '0' && c <= '9') chiffres += c;
    }
    while (chiffres.size() > 1 && chiffres.front() == '0') chiffres.erase(0, 1);
    chiffres.resize(static_cast<size_t>(nbChiffres), '0');
    chiffres.resize(static_cast<size_t>(nbChiffres));
    d = std::stoll(chiffres);
    // e makes up for the extra digit, so that d x 10^e still holds: 314.159 with two digits gives
    // d = 31 and e = 1.
    e -= nbChiffres - 1;
}

long double Graduation(long double v, int32_t mode, bool quart) {
    if (mode < 0 || mode > 3)
        LeveErreurNiveau1(quart ? "Erreur dans TFctArrondie.AuQuart : 3" : "Erreur dans TFctArrondie.AuDixieme : 3");
    if (v == 0 || !std::isfinite(v)) return v;
    // Both neighbours are computed and a tie goes to the upper one: to one digit, 15 rounds to 20
    // and -15 to -10.
    if (mode == 2) {
        const long double bas = Graduation(v, 1, quart);
        const long double haut = Graduation(v, 0, quart);
        return std::fabs(v - bas) < std::fabs(haut - v) ? bas : haut;
    }
    long long d = 0;
    int e = 0;
    ChiffresDeTete(v, quart ? 2 : 1, d, e);
    // Up for a positive value and down for a negative one both lead away from zero, so one flag
    // covers the modes. When it is set, a value already on a step moves too, as 30 up to 40.
    const bool loinDeZero = mode == 3 || (mode == 0 && v > 0) || (mode == 1 && v < 0);
    long long m;
    if (!quart)
        m = loinDeZero ? d + 1 : d;
    else if (loinDeZero)
        m = d < 25 ? 25 : (d < 50 ? 50 : 100);
    else
        m = d < 25 ? 10 : (d < 50 ? 25 : 50);
    // m was chosen on the magnitude, so the sign comes back last. For quarters, 3.2 has d = 32 and
    // e = -1: m is 50 upwards and 25 downwards, giving 5 or 2.5.
    const long double r = FoisPuissance10(static_cast<long double>(m), e);
    return v < 0 ? -r : r;
}

} // namespace

long double TFctArrondie::AuDixieme(long double aValue, int32_t aTypeArrondie) const {
    return Graduation(aValue, aTypeArrondie, false);
}

long double TFctArrondie::AuQuart(long double aValue, int32_t aTypeArrondie) const {
    return Graduation(aValue, aTypeArrondie, true);
}
