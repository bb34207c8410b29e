/*
 * Turns a duration in seconds into text with time units. The sign is set aside and the magnitude
 * split into counts from hours down to nanoseconds; carries then run back up from the smallest
 * unit. From one minute on, the text gives hours, minutes and seconds; below that it uses the
 * first unit with a non-zero count, with decimals taken from the smaller counts or from one
 * fraction set aside, as the flag chooses.
 */
#include "core/base/texte/fctaffichagetemps.h"

#include "core/base/langue/messages.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>

namespace {

long double Puissance10(int e) {
    long double r = 1;
    for (int i = 0; i < (e < 0 ? -e : e); ++i) r *= 10;
    return e < 0 ? 1 / r : r;
}

// Rounds to a multiple of 10^-n (half to even).
long double ArrondiDecimales(long double v, int n) { return std::nearbyint(v * Puissance10(n)) / Puissance10(n); }

std::string Entier(long double v) {
    v = std::nearbyint(v);
    if (std::fabs(v) < 9e18L) return std::to_string(static_cast<long long>(v));
    return FloatToStr(v);
}

} // namespace

std::string TFctAffichageTemps::TempsEnCompletEx(long double Value, int32_t aPrecision,
                                                 int32_t aNbChiffreSignificatif,
                                                 bool aNotationIngenieurIntelligente) {
    if (!std::isfinite(Value)) return FloatToStr(Value);
    const bool e = aNotationIngenieurIntelligente;
    const int p = std::clamp<int32_t>(aPrecision, 0, 12);
    const int n = std::clamp<int32_t>(aNbChiffreSignificatif, 1, 18);
    long double v = Value;
    // Zero is kept out because log10(0) is minus infinity. With n = 4, 0.0123456 gives pas = -1 -
    // 4 = -5 and becomes 0.01235.
    if (!e && v != 0) {
        const int pas = static_cast<int>(std::trunc(std::log10(std::fabs(v)))) - n;
        v = std::nearbyint(v / Puissance10(pas)) * Puissance10(pas);
    }
    const bool negatif = v < 0;
    v = std::fabs(v);

    long double heures = 0, minutes = 0, secondes = 0, millis = 0, micros = 0, nanos = 0;
    long double fraction = 0; // set aside for the unit where the exact form stops
    if (v >= 3600) {
        v = std::nearbyint(v * 60) / 60;
        heures = std::trunc(v / 3600);
        v -= 3600 * heures;
    }
    // Rounded to whole seconds before the split, so the seconds left stay below 60: 119.7 becomes
    // 120, that is 2 minutes and 0 seconds.
    if (v >= 60) {
        v = std::nearbyint(v);
        minutes = std::trunc(v / 60);
        v -= 60 * minutes;
    }
    // Seconds, then milli- and microseconds: the count of the unit, the rest going on (intelligent
    // form) or set aside as the fraction of that unit (exact form).
    struct TEtape {
        long double seuil, facteur;
        int decimalesEnPlus;
        long double* compte;
    };
    const TEtape etapes[] = {{1, 1, 0, &secondes}, {1e-3L, 1e3L, 3, &millis}, {1e-6L, 1e6L, 6, &micros}};
    for (const TEtape& t : etapes) {
        if (!(v >= t.seuil)) continue;
        // Rounding comes before the truncation, so a count can reach its base: with p = 3,
        // 0.9999999 rounds to 1 at the millisecond step, counts 1000 ms and is carried to 1 s.
        if (e) v = ArrondiDecimales(v, p + t.decimalesEnPlus);
        *t.compte = std::trunc(v * t.facteur);
        if (e) {
            v -= *t.compte / t.facteur;
        } else {
            // 0.0025 gives 2 ms and a fraction of 0.5; clearing v then keeps the smaller units
            // empty.
            fraction = v * t.facteur - *t.compte;
            v = 0;
        }
    }
    if (v >= 1e-9L) nanos = std::nearbyint(v * 1e9L);

    // Carries.
    auto retenue = [](long double& petit, long double& grand, long double base) {
        if (petit >= base) {
            grand += std::trunc(petit / base);
            petit = std::fmod(petit, base);
        }
    };
    // Smallest unit first, since each carry may fill the next: 3599.6 leaves 60 minutes above,
    // which become 1 hour here.
    retenue(nanos, micros, 1000);
    retenue(micros, millis, 1000);
    retenue(millis, secondes, 1000);
    retenue(secondes, minutes, 60);
    retenue(minutes, heures, 60);

    std::string r;
    // Minutes are written even at zero once there are hours, and parts of a second are dropped:
    // 7205 gives 2 hours, 0 minutes, 5 seconds.
    if (heures != 0 || minutes != 0) {
        if (heures != 0) r += Entier(heures) + MsgUniteHeureEspacee();
        r += Entier(minutes) + MsgUniteMinuteEspacee();
        if (secondes != 0) r += Entier(secondes) + MsgUniteSecondeEspacee();
    } else {
        const long double comptes[] = {secondes, millis, micros, nanos};
        const std::string unites[] = {MsgUniteSeconde(), MsgUniteMilliseconde(), MsgUniteMicroseconde(),
                                      MsgUniteNanoseconde()};
        int u = 0;
        while (u < 4 && comptes[u] == 0) ++u;
        // Magnitudes below 1e-9 leave every count at zero; returning here also keeps a minus sign
        // off the 0.
        if (u == 4) return "0";
        if (!e) {
            r = FloatToStr(comptes[u] + (u < 3 ? fraction : 0)) + unites[u];
        } else {
            // The smaller units as decimals of this one, rounded to the precision.
            long double compte = comptes[u];
            unsigned long long total = 0;
            int chiffres = 0;
            for (int j = u + 1; j < 4; ++j) {
                // Three digits for each smaller unit: 1 s and 46 ms give total = 46000000 over 9
                // digits; p = 3 cuts it to 46 over 3, padded to 046 below.
                total = total * 1000 + static_cast<unsigned long long>(comptes[j]);
                chiffres += 3;
            }
            if (p < chiffres) {
                const long double q = std::nearbyint(static_cast<long double>(total) / Puissance10(chiffres - p));
                total = static_cast<unsigned long long>(q);
                chiffres = p;
                // Decimals that round up to a full unit, as 999999999 does to 1000 with p = 3, go
                // into the count.
                if (static_cast<long double>(total) >= Puissance10(chiffres)) {
                    compte += 1;
                    total = 0;
                }
            }
            std::string d = total == 0 ? std::string() : std::to_string(total);
            if (!d.empty() && static_cast<int>(d.size()) < chiffres)
                d = std::string(static_cast<size_t>(chiffres - static_cast<int>(d.size())), '0') + d;
            while (!d.empty() && d.back() == '0') d.pop_back();
            r = Entier(compte);
            if (!d.empty()) {
                r += PiroxSeparateurDecimal();
                r += d;
            }
            r += unites[u];
        }
    }
    if (negatif) r = "-" + r;
    return r;
}
