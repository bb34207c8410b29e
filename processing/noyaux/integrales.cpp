/*
 * Integrates sampled curves with the trapezoidal rule, either as a running integral at every point
 * or as one value between two indices.
 */
#include "processing/noyaux/integrales.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/noyaux/derivees.h"

#include <utility>

void IntegraleCumulee(int n, const double* X, const double* Y, double* sortie) {
    if (X == nullptr || Y == nullptr) LeveErreurType<EDonneesInexistantes>();
    if (n <= 1) LeveErreurType<ENbPointsCommuniquesInsuffisant>();
    // The check precedes the first write, so sortie is untouched when the abscissas are refused.
    VerifieAbscissesCroissantes(0, n - 1, X);
    // Extended precision for the sum, so that a long record does not drift.
    long double somme = 0;
    sortie[0] = 0;
    for (int i = 1; i < n; ++i) {
        // Ordinates 2 and 4 over a step of 3 add 9.
        somme += (static_cast<long double>(Y[i]) + Y[i - 1]) * (X[i] - X[i - 1]) / 2;
        sortie[i] = static_cast<double>(somme);
    }
}

double IntegraleEntreIndex(const double* X, const double* Y, int i, int j) {
    // Equal indices give 0 before the arrays are looked at, even null ones.
    if (i == j) return 0;
    if (X == nullptr || Y == nullptr) LeveErreurType<EDonneesInexistantes>();
    // Swapping makes the result independent of the order of the indices. No length is passed, so
    // the caller must keep both inside the arrays.
    if (i > j) std::swap(i, j);
    if (i < 0) LeveErreurType<ENumPointIncorrect>();
    long double somme = 0;
    for (int k = i + 1; k <= j; ++k)
        somme += (static_cast<long double>(Y[k]) + Y[k - 1]) * (X[k] - X[k - 1]) / 2;
    return static_cast<double>(somme);
}
