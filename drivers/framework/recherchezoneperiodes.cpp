/*
 * Finds whole periods by watching a signal cross one level in one direction, then derives a
 * curve's extremes and frequency from them. RechercheZonePeriodes makes a first pass for the mean
 * and swing and a second for the crossings. MesuresCourbe runs it over the whole curve and
 * rebuilds the same level to time the first and last crossings, so the two level formulas must
 * stay identical.
 */
#include "drivers/framework/recherchezoneperiodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
const double kNaN = std::bit_cast<double>(0xFFF8000000000000ull);
}

bool RechercheZonePeriodes(const double* valeurs, int32_t premier, int32_t dernier, double hysteresisMin,
                           int32_t* indexFin, int32_t* indexDebut, double* moyenne, int32_t* nbPeriodes) {
    *indexFin = -1;
    *indexDebut = -1;
    if (!valeurs || premier < 0 || dernier <= premier) return false;
    double mini = std::numeric_limits<double>::infinity(), maxi = -mini, somme = 0;
    int32_t n = 0;
    for (int32_t i = premier; i <= dernier; ++i) {
        const double v = valeurs[i];
        if (!std::isfinite(v)) continue;
        mini = std::min(mini, v);
        maxi = std::max(maxi, v);
        somme += v;
        ++n;
    }
    if (n == 0) return false;
    // Read before the count is overwritten on success; on failure the caller's value stays.
    const int32_t demande = *nbPeriodes;
    if (demande == 0) *moyenne = somme / n;
    const double m = *moyenne;
    // No term in |mean|: an offset signal with a small swing still has its periods.
    const double h = std::max(hysteresisMin, 0.01 * (maxi - mini));
    int32_t i = premier;
    while (i <= dernier && !std::isfinite(valeurs[i]))
        ++i;
    if (i > dernier) return false;
    // With mean 0, swing -1 to 1 and hysteresisMin 0.015, h is 0.02; a first sample of -0.5 gives
    // rising crossings of -0.02.
    const bool montant = valeurs[i] < m;
    const double niveau = montant ? m - h : m + h;
    auto franchit = [&](int32_t k) {
        const double a = valeurs[k - 1], b = valeurs[k];
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        // Strict on one side only, so a sample exactly on the level is counted once.
        return montant ? (a < niveau && b >= niveau) : (a > niveau && b <= niveau);
    };
    int32_t debut = -1, fin = -1, periodes = 0;
    for (int32_t k = i + 1; k <= dernier; ++k) {
        if (!franchit(k)) continue;
        if (debut < 0) {
            debut = fin = k;
            continue;
        }
        // A rejected crossing does not move fin: crossings at 10, 12 and 30 give one period, from
        // 10 to 30.
        if (k - fin <= 2) continue;
        fin = k;
        ++periodes;
        if (demande > 0 && periodes >= demande) break;
    }
    if (periodes == 0) return false;
    *indexDebut = debut;
    *indexFin = fin;
    *nbPeriodes = periodes;
    return true;
}

TMesuresCourbe MesuresCourbe(const double* x, const double* y, int32_t n) {
    TMesuresCourbe r{kNaN, kNaN, 0.0};
    if (!x || !y || n <= 0) return r;
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(y[i])) continue;
        // NaN marks an extreme not yet set, so the first finite value replaces it.
        r.Minimum = std::isnan(r.Minimum) ? y[i] : std::min(r.Minimum, y[i]);
        r.Maximum = std::isnan(r.Maximum) ? y[i] : std::max(r.Maximum, y[i]);
    }
    int32_t fin = -1, debut = -1, periodes = 0;
    double moyenne = 0;
    if (RechercheZonePeriodes(y, 0, n - 1, 0.015, &fin, &debut, &moyenne, &periodes)) {
        // The crossings' instants between their two samples (the same level as the search): the
        // periods are measured from the signal, not from where the samples happened to fall.
        const double h = std::max(0.015, 0.01 * (r.Maximum - r.Minimum));
        int32_t i = 0;
        while (i < n && !std::isfinite(y[i]))
            ++i;
        const double niveau = i < n && y[i] < moyenne ? moyenne - h : moyenne + h;
        auto instant = [&](int32_t k) {
            const double a = y[k - 1], b = y[k];
            // With level -0.02 between samples -0.5 and 0.5, f is 0.48, so times 2.0 and 2.1 give
            // 2.048.
            const double f = b != a ? std::clamp((niveau - a) / (b - a), 0.0, 1.0) : 1.0;
            return x[k - 1] + f * (x[k] - x[k - 1]);
        };
        const double duree = instant(fin) - instant(debut);
        if (duree > 0 && std::isfinite(duree)) r.Frequence = periodes / duree;
    }
    return r;
}
