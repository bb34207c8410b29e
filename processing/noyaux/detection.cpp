/*
 * Compares samples with thresholds, scales a signal window by window and turns pulses or level
 * changes into rates per minute. Both rate functions first mark their events in a flag array, then
 * hand it to FrequenceParEvenements, which does the grouping and fills the outputs. The threshold
 * functions share Signe, which carries NaN through to their results.
 */
#include "processing/noyaux/detection.h"

#include <cmath>
#include <vector>

namespace {
double Signe(double v) {
    // Both comparisons below are false for NaN, which would otherwise come out as 0.
    if (std::isnan(v)) return v;
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

// Groups events into rates; `evenement(i)` tells whether an event happens at sample i.
template <class F>
int FrequenceParEvenements(const double* temps, double* sortieTemps, double& premierTemps, int groupe, int n,
                           double* frequences, F&& evenement) {
    int nb = 0;
    // Each smaller group size starts again and overwrites the previous rates. Two rates of groups
    // of a need 2a + 1 events; at size 1 whatever was found is returned, possibly nothing.
    for (int a = groupe; a > 0; --a) {
        nb = 0;
        int compteur = 0;
        double reference = 0;
        for (int i = 0; i < n; ++i) {
            if (!evenement(i)) continue;
            // The first event only opens the interval. Without any event premierTemps is left as
            // it was.
            if (compteur == 0) {
                reference = temps[i];
                premierTemps = temps[i];
                compteur = 1;
            } else if (compteur >= a) {
                // The event closing a group also opens the next one. Events one second apart with
                // a = 2 give 2 * 60 / 2 = 60 per minute.
                frequences[nb] = a * 60.0 / (temps[i] - reference);
                sortieTemps[nb] = temps[i];
                ++nb;
                reference = temps[i];
                compteur = 1;
            } else {
                ++compteur;
            }
        }
        if (nb >= 2) break;
    }
    return nb;
}
} // namespace

void GardeAuDessusSeuil(const double* entree, double* sortie, int n, double seuil) {
    // Signe + 1 is 2, 1 or 0, halved into a factor. With a threshold of 3, an input of 5 stays 5,
    // 3 becomes 1.5 and 2 becomes 0.
    for (int i = 0; i < n; ++i)
        sortie[i] = (Signe(entree[i] - seuil) + 1) * entree[i] / 2;
}

void BinaireSeuil(const double* entree, double* sortie, int n, double seuil) {
    for (int i = 0; i < n; ++i)
        sortie[i] = (Signe(entree[i] - seuil) + 1) / 2;
}

void SigneValeurs(const double* entree, double* sortie, int n) {
    for (int i = 0; i < n; ++i)
        sortie[i] = Signe(entree[i]);
}

// The output must be a separate array, because the last window and the monotone test read inputs
// again after their outputs are written.
void NormalisationParFenetre(const double* entree, double* sortie, int n, bool monotone, int longueur) {
    if (n < 1) return;
    // A window of no length would never end: the whole signal is then one window.
    const int c = longueur >= 1 ? longueur : n;
    double echelle = 1;
    double precedent = 0;
    for (int i = 0; i < n; ++i) {
        if (i % c == 0) {
            // The last window is moved back to keep its full length: with n = 10 and c = 4, the
            // scale from index 8 comes from values 6 to 9.
            const int hi = i + c < n ? i + c : n;
            const int lo = hi - c > 0 ? hi - c : 0;
            double mn = NAN, mx = NAN;
            for (int k = lo; k < hi; ++k) {
                const double v = entree[k];
                if (std::isnan(v)) continue;
                if (std::isnan(mn) || v < mn) mn = v;
                if (std::isnan(mx) || v > mx) mx = v;
            }
            // A flat or entirely NaN window has no usable range and keeps its values unscaled.
            echelle = (std::isnan(mn) || mx == mn) ? 1.0 : 1 / (mx - mn);
        }
        double v = entree[i] * echelle;
        // A new scale at a window boundary could make the output rise while the input falls, so it
        // is held at the previous output. Equal inputs count as rising.
        if (monotone && i >= 1) {
            if (entree[i - 1] > entree[i])
                v = std::fmin(v, precedent);
            else
                v = std::fmax(v, precedent);
        }
        sortie[i] = v;
        precedent = v;
    }
}

int FrequenceParImpulsions(const double* temps, const double* signal, double* sortieTemps,
                           double& premierTemps, int groupe, int n, double* frequences) {
    // Pulse starts do not depend on the group size: found once for every attempt.
    std::vector<char> debut(n > 0 ? n : 0, 0);
    // Starting armed makes a signal that is already high at the first sample count as a pulse.
    bool arme = true;
    for (int i = 0; i < n; ++i) {
        // After a pulse the signal must drop below 0.5 before another can start; a sample of
        // exactly 0.5 changes nothing.
        if (arme && signal[i] > 0.5) {
            debut[i] = 1;
            arme = false;
        } else if (!arme && signal[i] < 0.5) {
            arme = true;
        }
    }
    return FrequenceParEvenements(temps, sortieTemps, premierTemps, groupe, n, frequences,
                                  [&](int i) { return debut[i] != 0; });
}

int FrequenceParTransitions(const double* temps, const double* signal, double* sortieTemps,
                            double& premierTemps, int groupe, int n, double* frequences) {
    std::vector<char> evenement(n > 0 ? n : 0, 0);
    if (n > 0) {
        // The first sample decides which direction counts: levels 0, 1, 1, 0, 1 give events at
        // indices 1 and 4, while the return to 0 is ignored.
        const bool basInitial = signal[0] < 0.5;
        bool bas = basInitial;
        for (int i = 1; i < n; ++i) {
            const bool transition = bas ? signal[i] > 0.5 : signal[i] < 0.5;
            bas = signal[i] < 0.5;
            // Only transitions leaving the initial level are events.
            if (transition && bas != basInitial) evenement[i] = 1;
        }
    }
    return FrequenceParEvenements(temps, sortieTemps, premierTemps, groupe, n, frequences,
                                  [&](int i) { return evenement[i] != 0; });
}
