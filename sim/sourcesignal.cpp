/*
 * Builds descriptions of test signals and computes their value at a given time. The public
 * factories go through Fait, then add Instant or Phase for the shapes that use them. Valeur
 * switches on Genre and reads the fields that shape needs, so a field's meaning depends on Genre.
 * No state changes between calls, so samples can be asked in any order.
 */
#include "sim/sourcesignal.h"

#include <cmath>
#include <numbers>

namespace {
TSourceSignal Fait(TSourceSignal::TGenre g, double a, double f, double d, uint32_t graine = 0) {
    TSourceSignal s;
    s.Genre = g;
    s.Amplitude = a;
    s.Frequence = f;
    s.Decalage = d;
    s.Graine = graine;
    return s;
}

// Hash of (seed, time in ns): repeatable whatever the order in which samples are asked.
double Alea(uint32_t graine, double t) {
    // Times that round to the same nanosecond give the same noise value.
    uint64_t x = static_cast<uint64_t>(std::llround(t * 1e9)) ^ (static_cast<uint64_t>(graine) << 32);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits over 2^53 give an exact double in [0, 1).
    return static_cast<double>(x >> 11) / 9007199254740992.0;
}
} // namespace

TSourceSignal TSourceSignal::FaitContinu(double valeur) { return Fait(Continu, 0, 0, valeur); }
TSourceSignal TSourceSignal::FaitSinus(double a, double f, double d) { return Fait(Sinus, a, f, d); }
TSourceSignal TSourceSignal::FaitCarre(double a, double f, double d) { return Fait(Carre, a, f, d); }
TSourceSignal TSourceSignal::FaitRampe(double a, double f, double d) { return Fait(Rampe, a, f, d); }
TSourceSignal TSourceSignal::FaitBruit(double a, uint32_t graine, double d) { return Fait(Bruit, a, 0, d, graine); }
TSourceSignal TSourceSignal::FaitSortie(double facteur) { return Fait(Sortie, facteur, 0, 0); }
TSourceSignal TSourceSignal::FaitEchelon(double avant, double apres, double instant) {
    // For a step, Decalage holds the level before Instant and Amplitude the level after it.
    TSourceSignal s = Fait(Echelon, apres, 0, avant);
    s.Instant = instant;
    return s;
}
TSourceSignal TSourceSignal::FaitSinusEchelon(double avant, double apres, double f, double instant) {
    TSourceSignal s = Fait(SinusEchelon, apres, f, avant);
    s.Instant = instant;
    return s;
}
TSourceSignal TSourceSignal::FaitSinusPhase(double a, double f, double phase, double d) {
    TSourceSignal s = Fait(Sinus, a, f, d);
    s.Phase = phase;
    return s;
}

double TSourceSignal::Valeur(double t, double sortie) const {
    switch (Genre) {
    case Continu: return Decalage;
    case Sinus: return Decalage + Amplitude * std::sin(2 * std::numbers::pi * Frequence * t + Phase);
    case Carre: {
        // Subtracting the floor keeps the phase in [0, 1), even for negative t: 2 Hz at 0.3 s
        // gives 0.6, the negative half.
        double phase = Frequence * t - std::floor(Frequence * t);
        return Decalage + (phase < 0.5 ? Amplitude : -Amplitude);
    }
    case Rampe: {
        double phase = Frequence * t - std::floor(Frequence * t);
        return Decalage - Amplitude + 2 * Amplitude * phase;
    }
    case Bruit: return Decalage + Amplitude * (2 * Alea(Graine, t) - 1);
    case Sortie: return Amplitude * sortie;
    case Echelon: return t < Instant ? Decalage : Amplitude;
    // The phase counts from t = 0, not from Instant, so only the amplitude jumps.
    case SinusEchelon: return (t < Instant ? Decalage : Amplitude) * std::sin(2 * std::numbers::pi * Frequence * t);
    }
    return 0;
}
