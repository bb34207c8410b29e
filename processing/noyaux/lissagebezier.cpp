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
// at t = j / (k - 1) for j = 0 .. k - 1.
void EvalueSegment(int m, const double* cx, const double* cy, int k, double* sx, double* sy) {
    const int deg = m - 1;
    for (int j = 0; j < k; ++j) {
        const double t = k > 1 ? static_cast<double>(j) / (k - 1) : 0.0;
        double vx = 0, vy = 0, facteur;
        if (t > 0.5) {
            // t^deg · sum C_i P_i ((1-t)/t)^(deg-i): Horner from i = 0.
            const double r = (1 - t) / t;
            for (int i = 0; i <= deg; ++i) {
                vx = vx * r + cx[i];
                vy = vy * r + cy[i];
            }
            facteur = Puissance(t, deg);
        } else {
            // (1-t)^deg · sum C_i P_i (t/(1-t))^i: Horner from i = deg.
            const double r = t / (1 - t);
            for (int i = deg; i >= 0; --i) {
                vx = vx * r + cx[i];
                vy = vy * r + cy[i];
            }
            facteur = Puissance(1 - t, deg);
        }
        sx[j] = vx * facteur;
        sy[j] = vy * facteur;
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
