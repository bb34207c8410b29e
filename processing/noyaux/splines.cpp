/*
 * Builds a natural cubic spline through the points and evaluates it at the requested abscissas, in
 * two independent ways. Both check the order of the abscissas first, then solve a tridiagonal
 * system with a forward sweep and a back substitution, and only then evaluate. The first keeps
 * polynomial coefficients per interval, the second keeps second derivatives at the points. With
 * two points both reduce to the straight line.
 */
#include "processing/noyaux/splines.h"

#include "core/base/erreurs/erreurs.h"

#include <algorithm>
#include <cmath>
#include <vector>

void SplineNaturelleB(int n, const double* X, const double* Y, const double* abscisses, double* sortie,
                      int m) {
    if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
    std::vector<double> h(n), alpha(n), l(n), mu(n), z(n), b(n), c(n), d(n);
    for (int i = 0; i < n - 1; ++i) {
        h[i] = X[i + 1] - X[i];
        // The near-equality test comes first, so a tiny negative step is reported as a duplicate
        // and only a clear step back as a wrong order.
        if (std::fabs(h[i]) < 1e-13) LeveErreurType<EDonneesNonUniques>();
        if (h[i] < 0) LeveErreurType<EDonneesNonOrdonnees>();
    }
    for (int i = 1; i < n - 1; ++i)
        alpha[i] = 3 * ((Y[i + 1] - Y[i]) / h[i] - (Y[i] - Y[i - 1]) / h[i - 1]);
    l[0] = 1;
    // These zeros make c[0] come out as 0 in the back substitution, which is the natural condition
    // at the left end.
    mu[0] = z[0] = 0;
    for (int i = 1; i < n - 1; ++i) {
        l[i] = 2 * (X[i + 1] - X[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    c[n - 1] = 0;
    // Runs from right to left because c[i] needs c[i + 1]; b and d then follow from the two
    // neighbouring c.
    for (int i = n - 2; i >= 0; --i) {
        c[i] = z[i] - mu[i] * c[i + 1];
        b[i] = (Y[i + 1] - Y[i]) / h[i] - h[i] * (2 * c[i] + c[i + 1]) / 3;
        d[i] = (c[i + 1] - c[i]) / (3 * h[i]);
    }
    for (int k = 0; k < m; ++k) {
        const double x = abscisses[k];
        // Last interval start strictly below x (the abscissas increase, so a search finds it).
        const int j = std::max(0, static_cast<int>(std::lower_bound(X, X + n - 1, x) - X) - 1);
        // For X = 0, 1, 2, x = 1 gives j = 0 and t = 1, while x = 5 gives j = 1 and t = 4.
        const double t = x - X[j];
        sortie[k] = Y[j] + t * (b[j] + t * (c[j] + t * d[j]));
    }
}

void SplineNaturelleN(int n, const double* X, const double* Y, const double* abscisses, double* sortie,
                      int m) {
    if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
    for (int i = 0; i < n - 1; ++i) {
        const double h = X[i + 1] - X[i];
        if (std::fabs(h) < 1e-13) LeveErreurType<EDonneesNonUniques>();
        if (h < 0) LeveErreurType<EDonneesNonOrdonnees>();
    }
    // Both end derivatives are "above 0.99e30", i.e. natural ends: y2 = 0 there.
    std::vector<double> y2(n), u(n);
    y2[0] = u[0] = 0;
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (X[i] - X[i - 1]) / (X[i + 1] - X[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        // Until the back substitution, y2[i] holds the elimination factor, not yet a second
        // derivative.
        y2[i] = (sig - 1) / p;
        const double du = (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]) - (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
        u[i] = (6 * du / (X[i + 1] - X[i - 1]) - sig * u[i - 1]) / p;
    }
    y2[n - 1] = 0;
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    for (int k = 0; k < m; ++k) {
        const double x = abscisses[k];
        int lo = 0, hi = n - 1;
        // Ends with hi = lo + 1. An x before the first point leaves lo = 0, one past the last
        // leaves hi = n - 1, so the end cubics are extended.
        while (hi - lo > 1) {
            const int mil = (hi + lo) / 2;
            if (X[mil] > x)
                hi = mil;
            else
                lo = mil;
        }
        const double h = X[hi] - X[lo];
        if (h == 0) LeveErreurType<EDonneesNonOrdonnees>();
        const double A = (X[hi] - x) / h;
        const double B = 1 - A;
        sortie[k] =
            A * Y[lo] + B * Y[hi] + ((A * A * A - A) * y2[lo] + (B * B * B - B) * y2[hi]) * (h * h) / 6;
    }
}
