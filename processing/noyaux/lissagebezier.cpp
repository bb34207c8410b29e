#include "processing/noyaux/lissagebezier.h"

#include "core/base/erreurs/erreurs.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kTailleMaxi = 25;

double Puissance(double x, int e) {
    double r = 1;
    while (e > 0) {
        if (e & 1) r *= x;
        x *= x;
        e >>= 1;
    }
    return r;
}

// Points of the Bézier curve controlled by m points (coefficients C(m-1, i)·P_i already applied),
// at t = j / (k - 1) for j = 0 .. k - 1. Points are evaluated in blocks, the Horner steps of a block
// interleaved so that they do not wait on each other; each point's operations are unchanged.
void EvalueSegment(int m, const double* cx, const double* cy, int k, double* sx, double* sy) {
    constexpr int kBloc = 32;
    const int deg = m - 1;
    double r[kBloc], vx[kBloc], vy[kBloc];
    for (int j0 = 0; j0 < k; j0 += kBloc) {
        const int nb = std::min(kBloc, k - j0);
        // Points with t <= 0.5 come first in the block, then those above.
        int bas = 0;
        for (int b = 0; b < nb; ++b) {
            const int j = j0 + b;
            const double t = k > 1 ? static_cast<double>(j) / (k - 1) : 0.0;
            if (t > 0.5) {
                r[b] = (1 - t) / t;
            } else {
                r[b] = t / (1 - t);
                bas = b + 1;
            }
            vx[b] = 0;
            vy[b] = 0;
        }
        // (1-t)^deg · sum C_i P_i (t/(1-t))^i: Horner from i = deg.
        for (int i = deg; i >= 0; --i)
            for (int b = 0; b < bas; ++b) {
                vx[b] = vx[b] * r[b] + cx[i];
                vy[b] = vy[b] * r[b] + cy[i];
            }
        // t^deg · sum C_i P_i ((1-t)/t)^(deg-i): Horner from i = 0.
        for (int i = 0; i <= deg; ++i)
            for (int b = bas; b < nb; ++b) {
                vx[b] = vx[b] * r[b] + cx[i];
                vy[b] = vy[b] * r[b] + cy[i];
            }
        for (int b = 0; b < nb; ++b) {
            const int j = j0 + b;
            const double t = k > 1 ? static_cast<double>(j) / (k - 1) : 0.0;
            const double facteur = b < bas ? Puissance(1 - t, deg) : Puissance(t, deg);
            sx[j] = vx[b] * facteur;
            sy[j] = vy[b] * facteur;
        }
    }
}
} // namespace

void LissageBezier(int n, const double* X, const double* Y, int q, double* sortieX, double* sortieY,
                   int taille) {
    if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
    if (taille > kTailleMaxi) LeveErreurType<EModuloTropGrand>();
    // A segment of one point would never move on; two points leave the data as they are.
    const int s = std::max(taille, 2);
    if (q < 1) return;

    // Number of segments, hence of shared points.
    int segments = 1;
    for (int debut = 0; debut + s - 1 < n - 1; debut += s - 1)
        ++segments;
    const long long T = static_cast<long long>(n) + (segments - 1);

    double cx[kTailleMaxi], cy[kTailleMaxi];
    int debut = 0, decalage = 0;
    for (int seg = 0; seg < segments; ++seg) {
        const bool dernier = seg == segments - 1;
        const int fin = dernier ? n - 1 : debut + s - 1;
        const int m = fin - debut + 1;
        long long k;
        if (dernier)
            k = q - decalage;
        else if (q == n)
            k = m;
        else
            k = static_cast<long long>(q) * m / T;
        // Keep every write inside the q outputs, whatever q asks.
        k = std::clamp<long long>(k, 1, q - decalage);

        double binome = 1;
        for (int i = 0; i < m; ++i) {
            cx[i] = binome * X[debut + i];
            cy[i] = binome * Y[debut + i];
            binome = binome * (m - 1 - i) / (i + 1);
        }
        EvalueSegment(m, cx, cy, static_cast<int>(k), sortieX + decalage, sortieY + decalage);
        decalage += static_cast<int>(k) - 1;
        debut = fin;
    }
}

void LissagesBezierRepetes(int n, const double* X, const double* Y, int passes, double* sortieX,
                           double* sortieY) {
    passes = std::clamp(passes, 0, 11);
    if (passes == 0) return;
    // Each round smooths the previous result, held in copies so that the caller's points stay.
    std::vector<double> x(X, X + n), y(Y, Y + n);
    for (int p = 0; p < passes; ++p) {
        LissageBezier(n, x.data(), y.data(), n, sortieX, sortieY, 19);
        std::copy(sortieX, sortieX + n, x.begin());
        std::copy(sortieY, sortieY + n, y.begin());
    }
}
