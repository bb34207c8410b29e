/*
 * Checks the order of abscissas and differentiates sampled curves at their own points.
 * DeriveesAuxAbscisses chains the pieces: it verifies that X increases strictly, finds each
 * requested abscissa by a sorted search, then applies the two-point or three-point formula at that
 * index. The order check has to come first because the search relies on it. DeriveeParabole stands
 * apart: it can work on logarithmic abscissas and answers NaN where no parabola exists.
 */
#include "processing/noyaux/derivees.h"

#include "core/base/erreurs/erreurs.h"

#include <cmath>
#include <limits>

namespace {
// The tolerance is absolute and does not scale with the size of the abscissas.
constexpr double kEcartAbscisse = 1e-13;

// First index of the sorted array X whose abscissa matches x, starting the search at the hint.
int IndexAbscisseTriee(int n, const double* X, double x, int indice) {
    // The hint is accepted only when the point before it does not match as well, so the first
    // match is still the one returned.
    if (indice >= 0 && indice < n && std::fabs(X[indice] - x) <= kEcartAbscisse &&
        (indice == 0 || !(std::fabs(X[indice - 1] - x) <= kEcartAbscisse)))
        return indice;
    // X - x is non-decreasing in X, so the abscissas far below x form a prefix.
    int bas = 0, haut = n;
    // Everything before bas lies too far below x, and nothing from haut onwards does. A NaN
    // request fails the final comparison and yields n.
    while (bas < haut) {
        const int milieu = bas + (haut - bas) / 2;
        if (X[milieu] - x < -kEcartAbscisse)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    if (bas < n && std::fabs(X[bas] - x) <= kEcartAbscisse) return bas;
    return n;
}
} // namespace

double VerifieAbscissesCroissantes(int premier, int dernier, const double* X) {
    if (dernier <= premier) LeveErreurType<ENbPointsInsuffisant>();
    const double pas = X[premier + 1] - X[premier];
    for (int i = premier + 1; i <= dernier; ++i) {
        const double d = X[i] - X[i - 1];
        // NaN must be caught here, since it would pass the d < 0 test unnoticed.
        if (d == 0 || std::isnan(d)) LeveErreurType<ETauxVariationNul>();
        if (d < 0) LeveErreurType<EDonneesNonOrdonnees>();
    }
    return pas;
}

int IndexAbscisse(int n, const double* X, double x) {
    for (int k = 0; k < n; ++k)
        if (std::fabs(X[k] - x) <= kEcartAbscisse) return k;
    return n;
}

double DeriveeDeuxPoints(const double* X, const double* Y, int k, int n) {
    if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
    if (k <= 0) return (Y[1] - Y[0]) / (X[1] - X[0]);
    if (k >= n - 1) return (Y[n - 1] - Y[n - 2]) / (X[n - 1] - X[n - 2]);
    // Inner points use the chord between both neighbours: for squares at 1, 2, 3 the middle gives
    // (9 - 1) / 2 = 4. The ends above use their single adjacent interval.
    return (Y[k + 1] - Y[k - 1]) / (X[k + 1] - X[k - 1]);
}

double DeriveeTroisPoints(int n, const double* X, const double* Y, int k) {
    if (n < 3) LeveErreurType<ENbPointsInsuffisant>();
    int a;
    // At either end the window of three points is shifted inwards, while the derivative is still
    // taken at X[k].
    if (k <= 0)
        a = 0;
    else if (k >= n - 1)
        a = n - 3;
    else
        a = k - 1;
    const double xa = X[a], xb = X[a + 1], xc = X[a + 2];
    const double ya = Y[a], yb = Y[a + 1], yc = Y[a + 2];
    const double x = X[k];
    // For squares at 1, 2, 3 and k = 0 the terms are -1.5, 8 and -4.5, whose sum is 2, the exact
    // slope at 1.
    return ya * (2 * x - xb - xc) / ((xa - xb) * (xa - xc)) +
           yb * (2 * x - xa - xc) / ((xb - xa) * (xb - xc)) +
           yc * (2 * x - xa - xb) / ((xc - xa) * (xc - xb));
}

void DeriveesAuxAbscisses(int n, const double* X, const double* Y, double* sortie, const double* abscisses,
                          int m, int type) {
    if (type != 2 && type != 3) LeveErreurType<ENumPointIncorrect>();
    if (n - 1 < type) LeveErreurType<ENbPointsInsuffisant>();
    VerifieAbscissesCroissantes(0, n - 1, X);
    // The abscissas are now known to increase strictly, so a sorted search gives IndexAbscisse's
    // answer; requests in increasing order find their point at the hint.
    int indice = 0;
    for (int j = 0; j < m; ++j) {
        const int k = IndexAbscisseTriee(n, X, abscisses[j], indice);
        if (k >= n) {
            // The marker is stored before the error is raised; results of earlier requests stay in
            // sortie.
            sortie[j] = -1e300;
            LeveErreurType<EDonneesNonUniques>();
        }
        sortie[j] = type == 2 ? DeriveeDeuxPoints(X, Y, k, n) : DeriveeTroisPoints(n, X, Y, k);
        indice = k + 1;
    }
}

double DeriveeParabole(const double* X, const double* Y, int n, bool logarithmique, int k) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
    if (k < 0 || k > n - 1) return nan;
    if (n == 2) return (Y[1] - Y[0]) / (X[1] - X[0]);
    int a = k;
    if (k == 0) a = 1;
    if (k == n - 1) a = n - 2;
    double b = X[k], e = X[a - 1], d = X[a], c = X[a + 1];
    if (logarithmique) {
        // A zero abscissa has no logarithm, so it is placed at -99 decades.
        if (b == 0) b = 1e-99;
        if (e == 0) e = 1e-99;
        b = std::log10(b);
        e = std::log10(e);
        d = std::log10(d);
        c = std::log10(c);
    }
    const double l = d - e;
    const double o = d * d - e * e;
    // Subtracting the first point leaves two equations in A and B. Squares at 1, 2, 3 give det =
    // -2, A = 1 and B = 0, hence a slope of 4 at 2.
    const double det = (c - e) * o - l * (c * c - e * e);
    if (det == 0 || l == 0) return nan;
    const double u = Y[a] - Y[a - 1];
    const double w = Y[a + 1] - Y[a - 1];
    const double A = ((c - e) * u - l * w) / det;
    const double B = (u - o * A) / l;
    return 2 * A * b + B;
}
