/*
 * Fills caller-supplied arrays with sampled solutions and keeps nothing between calls. Order 0 is
 * a closed formula evaluated point by point, while orders 1 and 2 march a Runge-Kutta integrator
 * from debut, storing one point after each group of sub-steps. Orders 0 and 1 compute their
 * derivative from the finished solution through Derivee; order 2 integrates y' along with y and
 * stores it directly. Only orders 1 and 2 run inside EnAvertissement, which lowers numerical
 * failures to warnings but lets stop requests through.
 */
#include "processing/mesures/equadiff.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/noyaux/derivees.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace {
// The comparison is negated on purpose: NaN fails every comparison, so this form catches it
// together with the infinities.
void VerifieValeur(double v) {
    // NaN counts too: it only comes out of an overflow inside the sub-steps.
    if (!(std::fabs(v) < 1.7e308)) LeveErreurNiveau3(i18n::_("Dépassement des capacités de calcul"));
}

// The derivative of the finished solution, at its own abscissas.
void Derivee(int N, const double* t, const double* Y, double* DX, double* D) {
    if (D == nullptr) return;
    // t serves both as the sample abscissas and as the places where the derivative is wanted, so
    // D[i] belongs to Y[i].
    DeriveesAuxAbscisses(N, t, Y, D, t, N, 3);
    if (DX != nullptr)
        for (int i = 0; i < N; ++i)
            DX[i] = t[i];
}

// Runs the order 1 and 2 set-up and steps, turning any failure into a warning with its message.
template <class F> void EnAvertissement(F&& corps) {
    try {
        corps();
    } catch (const EOleSysError& e) {
        // A requested stop must reach the caller unchanged, so it is picked out before the failure
        // becomes a warning.
        if (e.ErrorCode == CODE_ARRET) throw;
        LeveErreurNiveau2(e.what());
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (const std::exception& e) {
        LeveErreurNiveau2(e.what());
    }
}
} // namespace

double SecondMembre(int type, double t, double amplitude, double frequence, double phase) {
    switch (type) {
    case 0:
        return amplitude;
    case 1:
        return amplitude * t + frequence;
    case 2:
        // The phase is in radians. With amplitude 2, frequency 50, t = 0.005 and phase 0 the angle
        // is π/2, giving 2 here.
        return amplitude * std::sin(2 * std::numbers::pi * frequence * t + phase);
    case 3:
        return amplitude * std::cos(2 * std::numbers::pi * frequence * t + phase);
    default:
        return 0;
    }
}

// Few output points get finer sub-steps: N = 100 gives 5 + 1 = 6, N above 500 gives 1, and N of 50
// or less meets the cap of 10. N must not be 0; both callers test it first.
int SousPasEquaDiff(int N) {
    const int p = 500 / N + 1;
    return p > 10 ? 10 : p;
}

void ResoudreEquaDiffOrdre0(int selecteur, int typeSecondMembre, double debut, double fin, int N, double k0,
                            double k1, double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D) {
    if (N <= 0) return;
    const double k = selecteur != 0 ? k1 : k0;
    // One point has no step: it stands at the first abscissa.
    const double pas = N > 1 ? (fin - debut) / (N - 1) : 0.0;
    // A local copy of the abscissas, because X may be null while the derivative still needs them.
    std::vector<double> t(N);
    for (int i = 0; i < N; ++i) {
        // Computed from the index rather than accumulated, so rounding errors do not add up along
        // the curve.
        t[i] = debut + i * pas;
        if (X != nullptr) X[i] = t[i];
        Y[i] = k == 0 ? 0.0 : SecondMembre(typeSecondMembre, t[i], amplitude, frequence, phase) / k;
    }
    Derivee(N, t.data(), Y, DX, D);
}

void ResoudreEquaDiffOrdre1(int typeSecondMembre, double debut, double fin, int N, double y0, double a,
                            double b, double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D) {
    EnAvertissement([&] {
        // Must precede SousPasEquaDiff, which divides by N. Nothing is written in either case.
        if (N <= 0 || debut == fin) return;
        auto f = [&](double t, double y) {
            if (a == 0) return 0.0;
            return (SecondMembre(typeSecondMembre, t, amplitude, frequence, phase) - b * y) / a;
        };
        const int p = SousPasEquaDiff(N);
        const long long S = static_cast<long long>(N - 1) * p;
        // S counts all sub-steps: N = 101 gives p = 5 and S = 500, so a span of 1 has h = 0.002.
        // One point gives S = 0 and no step. When fin < debut, h is negative and the integration
        // runs backwards.
        const double h = S > 0 ? (fin - debut) / S : 0.0;
        std::vector<double> abscisses(N);
        double t = debut, y = y0;
        abscisses[0] = t;
        if (X != nullptr) X[0] = t;
        Y[0] = y;
        for (int u = 1; u < N; ++u) {
            for (int s = 0; s < p; ++s) {
                // Slopes at the start, twice at the middle and at the end, weighted 1, 2, 2, 1.
                // For y' = -y, y = 1, h = 0.1 the increments are -0.1, -0.095, -0.09525 and
                // -0.090475, giving y = 0.9048375.
                const double k1 = h * f(t, y);
                const double k2 = h * f(t + h / 2, y + k1 / 2);
                const double k3 = h * f(t + h / 2, y + k2 / 2);
                const double k4 = h * f(t + h, y + k3);
                y += (k1 + 2 * k2 + 2 * k3 + k4) / 6;
                t += h;
            }
            // Checked before storing, so an overflowed value never enters Y.
            VerifieValeur(y);
            abscisses[u] = t;
            if (X != nullptr) X[u] = t;
            Y[u] = y;
        }
        Derivee(N, abscisses.data(), Y, DX, D);
    });
}

void ResoudreEquaDiffOrdre2(int typeEquation, int typeSecondMembre, double debut, double fin, int N,
                            double y0, double yp0, double seuil, double a, double b, double c, double mu,
                            double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D) {
    EnAvertissement([&] {
        if (N <= 0 || debut == fin) return;
        auto f = [&](double t, double y, double v) {
            if (a == 0) return 0.0;
            const double e = SecondMembre(typeSecondMembre, t, amplitude, frequence, phase);
            switch (typeEquation) {
            case 1:
                return (e - b * v - c * y) / a;
            case 2:
                return (e - b * (1 - mu * y * y) * v - c * y) / a;
            case 3: {
                // Chosen afresh at each Runge-Kutta stage, so the damping can switch within a
                // sub-step. With b = 1, mu = 0.2 and seuil = 1, y = 1.5 gives 1.2 and y = 0.5
                // gives 0.8.
                const double facteur = std::fabs(y) >= std::fabs(seuil) ? b * (1 + mu) : b * (1 - mu);
                return (e - facteur * v - c * y) / a;
            }
            default:
                return 0.0;
            }
        };
        const int p = SousPasEquaDiff(N);
        const long long S = static_cast<long long>(N - 1) * p;
        const double h = S > 0 ? (fin - debut) / S : 0.0;
        double t = debut, y = y0, v = yp0;
        if (X != nullptr) X[0] = t;
        Y[0] = y;
        if (DX != nullptr) DX[0] = t;
        if (D != nullptr) D[0] = v;
        for (int u = 1; u < N; ++u) {
            for (int s = 0; s < p; ++s) {
                // The equation is split into y' = v and v' = f. Each stage needs both increments
                // of the previous one, so y and v change only after all four stages.
                const double k1y = h * v, k1v = h * f(t, y, v);
                const double k2y = h * (v + k1v / 2), k2v = h * f(t + h / 2, y + k1y / 2, v + k1v / 2);
                const double k3y = h * (v + k2v / 2), k3v = h * f(t + h / 2, y + k2y / 2, v + k2v / 2);
                const double k4y = h * (v + k3v), k4v = h * f(t + h, y + k3y, v + k3v);
                y += (k1y + 2 * k2y + 2 * k3y + k4y) / 6;
                v += (k1v + 2 * k2v + 2 * k3v + k4v) / 6;
                t += h;
            }
            VerifieValeur(y);
            if (D != nullptr) VerifieValeur(v);
            if (X != nullptr) X[u] = t;
            if (DX != nullptr) DX[u] = t;
            Y[u] = y;
            if (D != nullptr) D[u] = v;
        }
    });
}
