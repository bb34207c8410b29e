/*
 * Resamples point arrays into buffers owned by the caller, which must already hold c values for
 * the first function and 2n - 1 for the second. The linear version walks the source with a segment
 * index that only moves forward. The other one works on a copy of the abscissas, so that moving
 * equal ones apart leaves the source as it was. Both take the ordinate output before the abscissa
 * output.
 */
#include "processing/noyaux/reechantillonnage.h"

#include "core/base/erreurs/erreurs.h"

#include <cmath>
#include <vector>

void ReechantillonnageLineaire(int n, const double* X, const double* Y, int dernier, int premier,
                               double* sortieY, double* sortieX, int c) {
    if (c < 2 || n < 2) LeveErreurType<ENbPointsInsuffisant>();
    if (premier < 0) premier = 0;
    if (dernier < 0) dernier = n - 1;
    if (premier > n - 1 || dernier > n - 1) LeveErreurType<ENumPointIncorrect>();
    bool parIndices = false;
    const int lo = premier < dernier ? premier : dernier;
    const int hi = premier < dernier ? dernier : premier;
    for (int i = lo; i <= hi && !parIndices; ++i)
        parIndices = std::isnan(X[i]);
    auto abscisse = [&](int i) { return parIndices ? static_cast<double>(i) : X[i]; };

    const double x0 = abscisse(premier);
    const double pas = (abscisse(dernier) - x0) / (c - 1);
    // i is the right end of the current segment and is kept from one output to the next. With X =
    // 0, 1, 2 and c = 5, pas is 0.5 and the output at 1.5 uses i = 2.
    int i = 1;
    for (int j = 0; j < c; ++j) {
        const double xj = x0 + j * pas;
        while (abscisse(i) < xj && i < dernier)
            ++i;
        const double xa = abscisse(i - 1), xb = abscisse(i);
        if (xb == xa) {
            // A zero-width segment has no slope: its abscissa's ordinate is the value.
            sortieY[j] = Y[i];
        } else {
            // Y[i] - X[i]·s + s·x written without the cancellation of its two large terms.
            const double s = (Y[i] - Y[i - 1]) / (xb - xa);
            sortieY[j] = Y[i] + s * (xj - xb);
        }
        sortieX[j] = xj;
    }
}

void InterpolationSouple(int n, const double* X, const double* Y, double* sortieY, double* sortieX) {
    if (n < 1) LeveErreurType<ENbPointsInsuffisant>();
    std::vector<double> x(X, X + n);
    // The test reads the source X, not the moved x: 1, 1, 1, 2 becomes 1, 1, 1.5, 2.
    for (int i = 1; i < n - 1; ++i)
        if (X[i] == X[i - 1]) x[i] = X[i] + (X[i + 1] - X[i]) * 0.5;
    for (int i = 0; i < n; ++i) {
        sortieX[2 * i] = x[i];
        sortieY[2 * i] = Y[i];
    }
    // A run of equal abscissas that could not be moved apart has no slope (taken as 0).
    auto pente = [](double ya, double yb, double xa, double xb) {
        return xa == xb ? 0.0 : (ya - yb) / (xa - xb);
    };
    for (int i = 0; i < n - 1; ++i) {
        const double xn = (x[i] + x[i + 1]) / 2;
        double s = pente(Y[i + 1], Y[i], x[i + 1], x[i]);
        // From the second interval on, the previous slope weighs in: slopes 1 then 2 give 0.3 +
        // 1.4 = 1.7.
        if (i >= 1) s = 0.3 * pente(Y[i - 1], Y[i], x[i - 1], x[i]) + 0.7 * s;
        sortieX[2 * i + 1] = xn;
        sortieY[2 * i + 1] = Y[i] + s * (xn - x[i]);
    }
}
