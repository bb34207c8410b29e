// A small least-squares fit of the tests' own, to check the modelling window against: damped
// Gauss-Newton with central-difference derivatives, the parameters whose flag is false held at their
// given value.
#pragma once

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using TModeleEssai = std::function<double(double x, const std::vector<double>& p)>;

// Fits a model to points by least squares and estimates the uncertainty of the fitted parameters.
// The sum of squares is the measure by which the fit accepts or refuses a trial step. The
// uncertainties are computed by a separate call, which takes the parameters to judge and the same
// kind of flags, and works out its own derivatives. The loops index without checking, so y needs a
// value for each abscissa and the flags an entry for each parameter. No state is kept between
// calls.
inline double SommeCarresEssai(const TModeleEssai& f, const std::vector<double>& x, const std::vector<double>& y,
                               const std::vector<double>& p) {
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i) s += (y[i] - f(x[i], p)) * (y[i] - f(x[i], p));
    return s;
}

// Least squares of y ≈ f(x, p) from the start p; libres[k] false holds p[k].
inline std::vector<double> AjustementEssai(const TModeleEssai& f, const std::vector<double>& x,
                                           const std::vector<double>& y, std::vector<double> p,
                                           const std::vector<bool>& libres) {
    // Column c of the system stands for parameter k[c]: with flags {true, false, true}, k is {0,
    // 2} and m is 2.
    std::vector<size_t> k;
    for (size_t i = 0; i < p.size(); ++i)
        if (libres[i]) k.push_back(i);
    const size_t m = k.size(), n = x.size();
    double lambda = 1e-3;
    double s = SommeCarresEssai(f, x, y, p);
    // With no free parameter m is 0, and the start comes back unchanged.
    for (int iteration = 0; iteration < 500 && m > 0; ++iteration) {
        // J (n × m) by central differences, then (JᵀJ + λ·diag) d = Jᵀr.
        std::vector<std::vector<double>> j(n, std::vector<double>(m));
        for (size_t c = 0; c < m; ++c) {
            // The step follows the size of the parameter, with a floor that keeps the division
            // below from being by zero: 2e-6 for p = 2, 1e-9 for p = 0.
            const double h = 1e-6 * std::max(std::fabs(p[k[c]]), 1e-3);
            std::vector<double> plus = p, moins = p;
            plus[k[c]] += h;
            moins[k[c]] -= h;
            for (size_t i = 0; i < n; ++i) j[i][c] = (f(x[i], plus) - f(x[i], moins)) / (2 * h);
        }
        std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0.0));
        for (size_t i = 0; i < n; ++i) {
            const double r = y[i] - f(x[i], p);
            for (size_t u = 0; u < m; ++u) {
                for (size_t v = 0; v < m; ++v) a[u][v] += j[i][u] * j[i][v];
                a[u][m] += j[i][u] * r;
            }
        }
        bool meilleur = false;
        for (int essai = 0; essai < 30 && !meilleur; ++essai) {
            // Elimination destroys its matrix, so each try starts again from a; only the damping
            // differs, and the derivatives are not recomputed.
            std::vector<std::vector<double>> b = a;
            for (size_t u = 0; u < m; ++u) b[u][u] *= 1 + lambda;
            // Gauss elimination with partial pivoting.
            for (size_t c = 0; c < m; ++c) {
                size_t piv = c;
                for (size_t r = c + 1; r < m; ++r)
                    if (std::fabs(b[r][c]) > std::fabs(b[piv][c])) piv = r;
                std::swap(b[c], b[piv]);
                for (size_t r = c + 1; r < m; ++r) {
                    const double q = b[r][c] / b[c][c];
                    for (size_t v = c; v <= m; ++v) b[r][v] -= q * b[c][v];
                }
            }
            std::vector<double> d(m);
            for (size_t c = m; c-- > 0;) {
                double t = b[c][m];
                for (size_t v = c + 1; v < m; ++v) t -= b[c][v] * d[v];
                d[c] = t / b[c][c];
            }
            std::vector<double> q = p;
            for (size_t c = 0; c < m; ++c) q[k[c]] += d[c];
            const double sq = SommeCarresEssai(f, x, y, q);
            // A step that leads to NaN or infinity is refused like one that raises the sum; the
            // next try is damped ten times more and so moves less.
            if (std::isfinite(sq) && sq <= s) {
                // Must be taken before s is replaced. An exact fit, with s and sq both 0, also
                // counts as finished.
                const bool fini = s - sq <= 1e-15 * s;
                p = q;
                s = sq;
                lambda = std::max(lambda / 10, 1e-12);
                meilleur = true;
                if (fini) return p;
            } else {
                lambda *= 10;
            }
        }
        // Thirty refusals in a row: p still holds the last accepted point, which is returned.
        if (!meilleur) break;
    }
    return p;
}

// Two standard deviations of each parameter at p for points of standard deviation sigma: 2σ·√((JᵀJ)⁻¹)
// on the free parameters; 0 for a held one.
inline std::vector<double> IncertitudesEssai(const TModeleEssai& f, const std::vector<double>& x,
                                             const std::vector<double>& p, const std::vector<bool>& libres,
                                             double sigma) {
    std::vector<size_t> k;
    for (size_t i = 0; i < p.size(); ++i)
        if (libres[i]) k.push_back(i);
    const size_t m = k.size();
    // [JᵀJ | I], reduced to [I | (JᵀJ)⁻¹].
    std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0.0));
    for (size_t u = 0; u < m; ++u) a[u][m + u] = 1;
    for (double xi : x) {
        std::vector<double> d(m);
        for (size_t c = 0; c < m; ++c) {
            const double h = 1e-6 * std::max(std::fabs(p[k[c]]), 1e-3);
            std::vector<double> plus = p, moins = p;
            plus[k[c]] += h;
            moins[k[c]] -= h;
            d[c] = (f(xi, plus) - f(xi, moins)) / (2 * h);
        }
        for (size_t u = 0; u < m; ++u)
            for (size_t v = 0; v < m; ++v) a[u][v] += d[u] * d[v];
    }
    for (size_t c = 0; c < m; ++c) {
        size_t piv = c;
        for (size_t r = c + 1; r < m; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        // The swap moves the right half too, so the inverse comes out in the order of k.
        std::swap(a[c], a[piv]);
        // Copied first, because the loop changes a[c][c] itself on its way along the row.
        const double q = a[c][c];
        for (double& e : a[c]) e /= q;
        for (size_t r = 0; r < m; ++r) {
            if (r == c) continue;
            const double t = a[r][c];
            for (size_t v = 0; v < 2 * m; ++v) a[r][v] -= t * a[c][v];
        }
    }
    std::vector<double> r(p.size(), 0.0);
    // For f = p·x at x = 1 and 2, JᵀJ is 5 and its inverse 0.2; sigma = 0.1 then gives 2 · 0.1 ·
    // √0.2 ≈ 0.089.
    for (size_t c = 0; c < m; ++c) r[k[c]] = 2 * sigma * std::sqrt(a[c][m + c]);
    return r;
}
