/*
 * Recursive filters that compute each output from the current input and one or two earlier values.
 * Constante validates every frequence argument before any output is written, even for an empty
 * signal, and gives the low-pass and high-pass filters their time constant in samples. State lives
 * in local variables, so each call filters a complete signal from its start.
 */
#include "processing/noyaux/filtresrecursifs.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <cmath>
#include <numbers>

namespace {
// a = 1 / (2π·v), refused when v gives no usable filter (it would turn every output into NaN).
double Constante(double frequence) {
    // The negated comparison also refuses NaN.
    if (!(frequence > 0) || !std::isfinite(frequence))
        LeveErreurNiveau3(i18n::_("La fréquence de coupure doit être positive"));
    return 1 / (2 * std::numbers::pi * frequence);
}
} // namespace

void PasseBasOrdre1(int n, const double* entree, double* sortie, double frequence) {
    const double a = Constante(frequence);
    if (n < 1) return;
    double y = entree[0] / (a + 1);
    for (int i = 0; i < n; ++i) {
        // A weighted mean of the last output and the input: with a = 3, an output of 4 and an
        // input of 8 give 20 / 4 = 5.
        y = (a * y + entree[i]) / (a + 1);
        sortie[i] = y;
    }
}

void PasseBasOrdre2(int n, const double* entree, double* sortie, double frequence) {
    const double a = Constante(frequence);
    if (n < 1) return;
    const double r2 = std::numbers::sqrt2;
    // Since den - k1 + k2 = 1, a constant input is its own steady output; changing one coefficient
    // alone would alter that gain.
    const double k1 = r2 * a + 2 * a * a, k2 = a * a, den = r2 * a + 1 + a * a;
    double y2 = 0, y1 = entree[0] / (a + 1);
    for (int i = 0; i < n; ++i) {
        const double y = (k1 * y1 + entree[i] - k2 * y2) / den;
        sortie[i] = y;
        y2 = y1;
        y1 = y;
    }
}

void PasseHautOrdre1(int n, const double* entree, double* sortie, double frequence) {
    const double a = Constante(frequence);
    if (n < 1) return;
    // The previous input starts at the first sample, so the first difference is 0. Under a
    // constant input the output shrinks by a / (a + 1) at each step.
    double xp = entree[0], y = entree[0] / (a + 1);
    for (int i = 0; i < n; ++i) {
        const double x = entree[i];
        y = a * (y + x - xp) / (a + 1);
        xp = x;
        sortie[i] = y;
    }
}

void PasseBandeOrdre2(int n, const double* entree, double* sortie, double frequenceBasse,
                      double frequenceHaute) {
    // These calls serve only for their checks; the returned constants are not needed.
    Constante(frequenceBasse);
    Constante(frequenceHaute);
    if (n < 1) return;
    const double pi = std::numbers::pi;
    const double g = 2 * pi * (frequenceHaute - frequenceBasse);
    const double c = pi * (frequenceBasse + frequenceHaute);
    const double den = g + 1 + c * c;
    double y1 = 0, y2 = 0, xp = 0;
    for (int i = 0; i < n; ++i) {
        const double x = entree[i];
        // Only input differences enter, so a constant level fades out. The first sample counts as
        // a step from 0.
        const double y = ((g + 2) * y1 - y2 + g * (x - xp)) / den;
        sortie[i] = y;
        y2 = y1;
        y1 = y;
        xp = x;
    }
}
