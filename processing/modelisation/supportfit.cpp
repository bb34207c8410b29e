/*
 * Numerical steps around a least-squares fit: point weights, the linear system, the statistics of
 * the result and the abscissas of the drawn curve. CalculeIncertitudes ends in
 * RemplaceIncertitudesNulles, so the σ it leaves are positive and finite. GaussJordan turns a
 * 1-based matrix into its inverse in place, and FixePrecisions reads the diagonal of a matrix with
 * the same layout, by rank among the active parameters. PointsUtilisables supplies the kind of
 * count that MessagePointsInsuffisants words for the user. The functions keep nothing between
 * calls; results go through the arguments and return values.
 */
#include "processing/modelisation/supportfit.h"

#include "core/base/langue/i18n.h"
#include "core/base/numerique/parametre.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace supportfit {

void CalculeIncertitudes(const double* X, const double* Y, int debut, int fin, double deltaX, double deltaY,
                         double* sigma) {
    if (fin < debut) return;
    if (deltaX + deltaY == 0) {
        // The bounds start inverted, so mx stays below mn when every ordinate is NaN; s is then 0
        // and the final replacement turns it into 1.
        double mx = -std::numeric_limits<double>::infinity();
        double mn = std::numeric_limits<double>::infinity();
        for (int i = debut; i <= fin; ++i) {
            if (std::isnan(Y[i])) continue;
            mx = std::max(mx, Y[i]);
            mn = std::min(mn, Y[i]);
        }
        // Ordinates running from 0 to 60 give 0.05 * 60 / 3 = 1 for every point.
        const double s = mx >= mn ? std::fabs(0.05 * (mx - mn)) / 3 : 0;
        for (int i = debut; i <= fin; ++i)
            sigma[i] = s;
        RemplaceIncertitudesNulles(sigma, debut, fin);
        return;
    }
    for (int i = debut; i <= fin; ++i) {
        // Inner points take the slope between their two neighbours, end points the slope to their
        // only one. A single-point range has p equal to q and so takes the branch without a slope.
        const int p = i == debut ? i : i - 1;
        const int q = i == fin ? i : i + 1;
        if (X[q] != X[p]) {
            const double pente = (Y[q] - Y[p]) / (X[q] - X[p]);
            // With deltaY 0.9, deltaX 0.6 and a slope of 2, the two parts are 0.3 and 0.4, hence σ
            // = 0.5.
            sigma[i] = std::sqrt(std::pow(deltaY / 3, 2) + std::pow(pente * deltaX / 3, 2));
        } else {
            sigma[i] = deltaX / 3;
        }
        // Repeated abscissas without ΔX: the point's own ΔY.
        if (!(sigma[i] > 0)) sigma[i] = std::fabs(deltaY) / 3;
    }
    // A NaN neighbour makes the slope NaN, and without deltaY the fallback above leaves 0. This
    // last pass gives such points a usable weight.
    RemplaceIncertitudesNulles(sigma, debut, fin);
}

void RemplaceIncertitudesNulles(double* sigma, int debut, int fin) {
    // The minimum is complete before anything is replaced, so the result does not depend on where
    // the bad entries lie.
    double plusPetite = std::numeric_limits<double>::infinity();
    for (int i = debut; i <= fin; ++i)
        if (sigma[i] > 0 && std::isfinite(sigma[i])) plusPetite = std::min(plusPetite, sigma[i]);
    if (!std::isfinite(plusPetite)) plusPetite = 1;
    for (int i = debut; i <= fin; ++i)
        if (!(sigma[i] > 0) || !std::isfinite(sigma[i])) sigma[i] = plusPetite;
}

// Each round picks the largest remaining element as pivot, moves it to the diagonal by a row swap
// and clears its column in the other rows. Indices run from 1 to m, so m must not exceed MaxCoeff.
// After a false return, a and b may already be partly transformed and must not be used.
bool GaussJordan(MatriceCarreMaxCoeff& a, int m, ColonneReelleMaxCoeff& b) {
    // ipiv marks the columns already used as pivots; indxr and indxc remember each round's row and
    // column for the final reordering.
    int indxc[MaxCoeff + 1] = {}, indxr[MaxCoeff + 1] = {}, ipiv[MaxCoeff + 1] = {};
    int irow = 0, icol = 0;
    for (int i = 1; i <= m; ++i) {
        double big = 0;
        bool trouve = false;
        for (int j = 1; j <= m; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 1; k <= m; ++k) {
                if (ipiv[k] == 0) {
                    // With >= a zero element is still recorded as a candidate, and the pivot test
                    // below refuses it. NaN fails the comparison, so a remainder made only of NaN
                    // leaves trouve false.
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                        trouve = true;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        if (!trouve) return false;
        ++ipiv[icol];
        if (ipiv[icol] > 1) return false;
        if (irow != icol) {
            for (int l = 1; l <= m; ++l)
                std::swap(a[irow][l], a[icol][l]);
            // The right-hand side must follow the row swap, or its values would belong to other
            // equations.
            std::swap(b[irow], b[icol]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        const double pivot = a[icol][icol];
        if (!(pivot != 0) || std::isnan(pivot)) return false;
        const double pivinv = 1.0 / pivot;
        // Writing 1 before scaling leaves 1 / pivot in this cell, which is how the inverse grows
        // inside a. For m = 1, a = 4 and b = 8 end as 0.25 and 2.
        a[icol][icol] = 1.0;
        for (int l = 1; l <= m; ++l)
            a[icol][l] *= pivinv;
        b[icol] *= pivinv;
        for (int ll = 1; ll <= m; ++ll) {
            if (ll == icol) continue;
            // The factor is saved first because its cell is cleared and then receives an element
            // of the inverse.
            const double dum = a[ll][icol];
            a[ll][icol] = 0;
            for (int l = 1; l <= m; ++l)
                a[ll][l] -= a[icol][l] * dum;
            b[ll] -= b[icol] * dum;
        }
    }
    // Row swaps on the matrix become column swaps on its inverse, undone from the last to the
    // first. The solution in b is already in order.
    for (int l = m; l >= 1; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= m; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return true;
}

int PointsUtilisables(const double* X, const double* Y, int n, int debut, int fin) {
    int compte = 0;
    // Bounds outside the array are clipped, and an inverted range counts 0 points.
    for (int i = std::max(debut, 0); i <= std::min(fin, n - 1); ++i)
        if (std::isfinite(X[i]) && std::isfinite(Y[i])) ++compte;
    return compte;
}

std::string MessagePointsInsuffisants(int parametres, int points) {
    if (points <= 0) return i18n::_("Aucun point de l'intervalle n'a de valeur : le modèle ne peut pas être ajusté");
    char texte[240];
    // The singular wording has one %d and the plural two; a translation must keep them in this
    // order, since the integers are passed by position.
    if (points == 1)
        std::snprintf(texte, sizeof texte,
                      i18n::_("Le modèle a %d paramètres à ajuster pour un seul point : il faut au moins autant de "
                              "points que de paramètres").c_str(),
                      parametres);
    else
        std::snprintf(texte, sizeof texte,
                      i18n::_("Le modèle a %d paramètres à ajuster pour %d points : il faut au moins autant de "
                              "points que de paramètres").c_str(),
                      parametres, points);
    return texte;
}

double EcartType(double sommeCarres, int degres) {
    if (degres <= 0) return 0;
    const double e = std::sqrt(sommeCarres) / degres;
    return std::isfinite(e) ? e : 0;
}

double Correlation(double chi2, const double* Y, int debut, int fin, double sigmaMoyen) {
    if (!std::isfinite(chi2) || fin < debut || debut < 0) return 0;
    // A zero mean uncertainty would divide by zero below, so a fixed value is returned instead.
    if (sigmaMoyen == 0) return 0.99;
    double somme = 0;
    int n = 0;
    for (int i = debut; i <= fin; ++i)
        if (!std::isnan(Y[i])) {
            somme += Y[i];
            ++n;
        }
    if (n == 0) return 0;
    const double moyenne = somme / n;
    double S = 0;
    for (int i = debut; i <= fin; ++i)
        if (!std::isnan(Y[i])) S += std::pow((Y[i] - moyenne) / sigmaMoyen, 2);
    // A χ² of 19 against S = 100 gives √0.81 = 0.9. Constant ordinates make S zero and count as 1.
    double r = S == 0 ? 1 : std::sqrt(std::fabs(1 - chi2 / S));
    // A χ² above twice S gives a root above 1, brought back by its inverse: 500 against 100 gives
    // 2, returned as 0.5.
    if (std::fabs(r) > 1) r = 1 / r;
    return std::isfinite(r) ? r : 0;
}

double Critere(double chi2, int n, int m) {
    if (n == m) return 0;
    return chi2 / (n - m) / 3;
}

void FixePrecisions(TCollectionParametre& parametres, const MatriceCarreMaxCoeff& covar) {
    int position = 0;
    for (int i = 0; i < parametres.Count(); ++i) {
        TParametre* p = parametres.Parametre(i);
        if (!p->Actif) {
            p->Precision = 0;
            continue;
        }
        // Fixed parameters take no row in the matrix. With active, fixed, active, the third
        // parameter reads covar[2][2].
        ++position;
        const double c = position <= MaxCoeff ? covar[position][position] : 0;
        double precision = 2 * std::sqrt(std::fabs(c));
        if (!std::isfinite(precision)) precision = 0;
        // A diagonal term of 0.0004 gives 0.04, but a final value of 1000 raises the precision to
        // its floor of 0.1.
        p->Precision = std::max(precision, std::fabs(p->ValeurFinal) / 10000);
    }
}

std::vector<double> AbscissesCourbeFinale(const double* X, int nPoints, int debut, int fin) {
    // One negative bound is enough to select the whole curve.
    if (debut < 0 || fin < 0) {
        debut = 0;
        fin = nPoints - 1;
    }
    if (debut > fin) std::swap(debut, fin);
    fin = std::min(fin, nPoints - 1);
    const int n = fin - debut + 1;
    if (n <= 0) return {};
    // 50 points give 500 abscissas, while 100 points give 100.
    const int f = n < 100 ? 10 : 1;
    double xmin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity();
    for (int i = debut; i <= fin; ++i) {
        if (std::isnan(X[i])) continue;
        xmin = std::min(xmin, X[i]);
        xmax = std::max(xmax, X[i]);
    }
    const int total = n * f;
    std::vector<double> x(static_cast<size_t>(total));
    // Without a valid abscissa the result keeps its length but holds only NaN.
    if (xmin > xmax) {
        std::fill(x.begin(), x.end(), std::numeric_limits<double>::quiet_NaN());
        return x;
    }
    // Dividing by total - 1 intervals puts the first value on xmin and the last on xmax, up to
    // rounding.
    const double pas = total > 1 ? (xmax - xmin) / (total - 1) : 0;
    for (int k = 0; k < total; ++k)
        x[static_cast<size_t>(k)] = xmin + k * pas;
    return x;
}

} // namespace supportfit
