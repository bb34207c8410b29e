/*
 * Finds whole periods in a sampled signal by its crossings of a level, and computes period,
 * frequency, mean and effective value from them. IsolerPeriodes does the search and leaves NPer,
 * Niveau, NI and NF in the object; Periode divides the span between NI and NF by NPer. The E_
 * functions run this on a fresh object, so no state passes from one call to the next. The averages
 * and the search skip NaN and infinite samples.
 */
#include "processing/mesures/detectionperiode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Valide(double v) {
    return std::isfinite(v);
}
} // namespace

// Finds the first and last crossings in one direction within N1..N2, both included, and counts the
// periods between them. Crossings at samples 10, 30 and 50 leave NI at 10, NF at 50 and NPer at 2.
// aSensCroissant is an output, and a NaN aNiveauForce asks for the mean as level.
bool TDetectionPeriode::IsolerPeriodes(int n, const double* Y, int N1, int N2, bool& aSensCroissant,
                                       double aNiveauForce) {
    if (N2 < N1) return false;
    NPer = 0;
    Niveau = 0;
    // Never read outside the ordinates, whatever the caller's bounds.
    N1 = std::max(N1, 0);
    // An empty record gives N2 = -1 here and is refused by the next test, before any sample is
    // read.
    N2 = std::min(N2, n - 1);
    if (N2 < N1) return false;

    long double somme = 0;
    int compte = 0;
    double mini = kNaN, maxi = kNaN;
    for (int i = N1; i <= N2; ++i) {
        const double v = Y[i];
        if (!Valide(v)) continue;
        somme += v;
        ++compte;
        if (std::isnan(mini) || v < mini) mini = v;
        if (std::isnan(maxi) || v > maxi) maxi = v;
    }
    if (compte == 0) {
        Niveau = kNaN;
        return false;
    }
    Niveau = std::isnan(aNiveauForce) ? static_cast<double>(somme / compte) : aNiveauForce;
    // Only the swing sets the band: 1 % of the level would swallow a small signal on a large offset.
    const double h = std::fabs(maxi - mini) * 0.01;

    // A start below the band means rising crossings are sought, otherwise falling ones. A NaN
    // first sample compares false and so selects falling.
    aSensCroissant = Niveau - h > Y[N1];
    const double bas = Niveau - h, haut = Niveau + h;
    const bool montant = aSensCroissant;
    const double niveau = Niveau;
    // One crossing from p: leave the band on the far side, then come back through the level. Running
    // into N2 before both moves is no crossing; p never passes N2.
    auto cherche = [&](int& p) {
        // Moves p to the first finite sample that no longer meets the condition; if there is none,
        // p is left on N2.
        auto avance = [&](auto&& continuer) {
            while (p <= N2 && (!Valide(Y[p]) || continuer(Y[p])))
                ++p;
            if (p > N2) {
                p = N2;
                return false;
            }
            return true;
        };
        // A sample lying exactly on the level has not crossed it yet: the crossing is the next one
        // beyond (else a sampled sine whose zero samples land on the level would have no period).
        if (montant) {
            // The signal must drop under the band before a rise above the level counts, so noise
            // smaller than the band around the level adds no crossings.
            if (!avance([&](double v) { return v >= bas; })) return false;
            return avance([&](double v) { return v <= niveau; });
        }
        if (!avance([&](double v) { return v <= haut; })) return false;
        return avance([&](double v) { return v >= niveau; });
    };

    int p = N1;
    if (cherche(p)) {
        NI = p;
        p += 2;
        while (p < N2) {
            if (cherche(p) && NI + 2 < p) {
                NF = p;
                ++NPer;
            }
            ++p;
        }
        // A single crossing bounds no period, so both indexes are marked as absent.
        if (NPer == 0) NI = NF = -1;
    }
    return NPer > 0;
}

// aN1 and aN2 give the search range on entry and the bounds of the periods found on return.
// Without a period they are reset to the whole record and the result is 0. With automatic
// abscissas, or no X, the period is counted in samples: 10 to 50 over 2 periods gives 20.
double TDetectionPeriode::Periode(int n, const double* X, const double* Y, int& aN1, int& aN2,
                                  bool& aSensCroissant, double aNiveauForce, bool aIncrementeXAuto) {
    if (IsolerPeriodes(n, Y, aN1, aN2, aSensCroissant, aNiveauForce)) {
        aN1 = NI;
        aN2 = NF;
        if (aIncrementeXAuto || X == nullptr) return static_cast<double>(NF - NI) / NPer;
        return (X[NF] - X[NI]) / NPer;
    }
    aN1 = 0;
    aN2 = n - 1;
    return 0;
}

double TDetectionPeriode::E_Periode(int n, const double* X, const double* Y, int& aN1, int& aN2,
                                    bool& aSensCroissant) {
    TDetectionPeriode d;
    return d.Periode(n, X, Y, aN1, aN2, aSensCroissant, kNaN, false);
}

double TDetectionPeriode::E_Frequence(int n, const double* X, const double* Y, int& aN1, int& aN2,
                                      bool& aSensCroissant, double aNiveauForce, bool aIncrementeXAuto) {
    TDetectionPeriode d;
    const double periode = d.Periode(n, X, Y, aN1, aN2, aSensCroissant, aNiveauForce, aIncrementeXAuto);
    // Covers the 0 that means no period, and also the negative period that decreasing abscissas
    // give.
    if (std::isnan(periode) || periode <= 0) return kNaN;
    return 1 / periode;
}

// Copies out what the search left in the object, whether or not it found a period.
bool TDetectionPeriode::E_IsolerPeriodes(int n, const double* Y, int aN1, int aN2, int& aNPer,
                                         double& aNiveau, int& aNI, int& aNF, bool& aSensCroissant) {
    TDetectionPeriode d;
    const bool r = d.IsolerPeriodes(n, Y, aN1, aN2, aSensCroissant, kNaN);
    aNPer = d.NPer;
    aNiveau = d.Niveau;
    aNI = d.NI;
    aNF = d.NF;
    return r;
}

double MaximumValeurs(int n, const double* Y) {
    double m = kNaN;
    for (int i = 0; i < n; ++i) {
        const double v = Y[i];
        // Minus infinity is passed over but plus infinity can be the maximum; NaN comes back when
        // nothing is left.
        if (std::isnan(v) || v == -std::numeric_limits<double>::infinity()) continue;
        if (std::isnan(m) || v > m) m = v;
    }
    return m;
}

double MinimumValeurs(int n, const double* Y) {
    double m = kNaN;
    for (int i = 0; i < n; ++i) {
        const double v = Y[i];
        // Mirror of the maximum: here plus infinity is passed over and minus infinity can win.
        if (std::isnan(v) || v == std::numeric_limits<double>::infinity()) continue;
        if (std::isnan(m) || v < m) m = v;
    }
    return m;
}

// Both ends are included. The effective value is the root of the mean square: 3 and 4 give a mean
// of 3.5 and the root of 12.5, about 3.54.
bool MoyenneEtEfficace(const double* Y, int debut, int fin, double& moyenne, double& efficace) {
    long double somme = 0, carres = 0;
    int compte = 0;
    for (int i = debut; i <= fin; ++i) {
        const double v = Y[i];
        if (!Valide(v)) continue;
        somme += v;
        carres += static_cast<long double>(v) * v;
        ++compte;
    }
    if (compte == 0) {
        moyenne = efficace = kNaN;
        return false;
    }
    moyenne = static_cast<double>(somme / compte);
    efficace = static_cast<double>(std::sqrt(carres / compte));
    return true;
}

// Without a whole period the result is NaN, unlike MoyenneSurPeriodes, which falls back on the
// whole record.
double EfficaceSurPeriodes(int n, const double* Y, int& aNI, int& aNF) {
    int nPer = 0;
    double niveau = 0;
    bool sens = false;
    aNI = aNF = 0;
    const bool trouve = TDetectionPeriode::E_IsolerPeriodes(n, Y, 0, n - 1, nPer, niveau, aNI, aNF, sens);
    double moyenne, efficace;
    if (!trouve || !MoyenneEtEfficace(Y, aNI, aNF, moyenne, efficace)) return kNaN;
    return efficace;
}

double MoyenneSurPeriodes(int n, const double* X, const double* Y, bool aIncrementeXAuto) {
    int debut = 0, fin = n - 1;
    bool sens = false;
    // Called only for the bounds it leaves in debut and fin; the frequency is dropped. When no
    // period is found they span the whole record, which is then averaged.
    TDetectionPeriode::E_Frequence(n, X, Y, debut, fin, sens, kNaN, aIncrementeXAuto);
    double moyenne, efficace;
    // An empty record leaves fin at -1 and gives NaN without reading Y.
    if (fin < 0 || fin > n - 1 || debut < 0 || !MoyenneEtEfficace(Y, debut, fin, moyenne, efficace))
        return kNaN;
    return moyenne;
}
