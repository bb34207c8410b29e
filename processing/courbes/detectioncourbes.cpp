/*
 * Extracts features from a signal held in parallel arrays X and Y: peaks, level crossings, whole
 * periods, Bézier control points and integrals between bounds. The functions work on raw pointers
 * and a count n, and write into arrays that the caller has sized beforehand. Those whose number of
 * results depends on the data return the count written. FrequenceSurPassages refines the frequency
 * for EchantillonsPeriodesEntieres, and IntervalleContenant places the bounds for
 * IntegraleEntreBornes. No state survives a call.
 */
#include "processing/courbes/detectioncourbes.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/mesures/detectionperiode.h"
#include "processing/noyaux/integrales.h"
#include "processing/noyaux/reechantillonnage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Longest signal that gets a single automatic threshold; beyond it the threshold is renewed each
// time the scan enters another block.
constexpr int kBlocCretes = 20000;

// fin is the last index of the window and must be at least kBlocCretes - 1, or the window would
// start before Y[0].
double EtendueSurBloc(const double* Y, int fin) {
    const int debut = fin - (kBlocCretes - 1);
    return MaximumValeurs(kBlocCretes, Y + debut) - MinimumValeurs(kBlocCretes, Y + debut);
}
} // namespace

// Follows a running extreme, records it once the signal has moved back by more than h, then starts
// again from the opposite end of the range. Each peak uses up at least one index, so n output
// places are enough.
int DetecteCretes(int n, const double* X, const double* Y, double seuil, bool maxi, double* sortieX,
                  double* sortieY) {
    if (n <= 0) return 0;
    const double mini = MinimumValeurs(n, Y), maxim = MaximumValeurs(n, Y);
    const bool parBlocs = std::isnan(seuil) && n > kBlocCretes;
    double h = seuil;
    if (std::isnan(seuil) && !parBlocs) h = (maxim - mini) / 4;
    const double depart = maxi ? mini : maxim;
    // Y[p+2] < Y[p] (maxi) skips a descent, Y[p+2] > Y[p] (mini) an ascent.
    auto saute = [&](int p) {
        while (p < n - 2 && (maxi ? Y[p + 2] < Y[p] : Y[p + 2] > Y[p]))
            ++p;
        return p;
    };
    double extreme = depart;
    int indexExtreme = 0, bloc = -1, nb = 0;
    // The look-ahead of two samples ends the scan at n - 3; an extreme still waiting for its
    // return by then is not recorded.
    for (int p = saute(0); p < n - 2; ++p) {
        if (parBlocs && p / kBlocCretes != bloc) {
            bloc = p / kBlocCretes;
            // Early in the signal p is raised to 19999, which makes the first 20000 values the
            // window. A range of 10 gives h = 4.
            h = EtendueSurBloc(Y, std::max(p, kBlocCretes - 1)) / 2.5;
        }
        if (maxi ? Y[p] > extreme : Y[p] < extreme) {
            extreme = Y[p];
            indexExtreme = p;
        }
        if (maxi ? extreme - Y[p] > h : Y[p] - extreme > h) {
            sortieY[nb] = extreme;
            sortieX[nb] = X[indexExtreme];
            ++nb;
            extreme = depart;
            indexExtreme = 0;
            p = saute(p);
        }
    }
    return nb;
}

int DetecteSeuils(int n, const double* X, const double* Y, double niveau, bool montant, bool descendant,
                  double* sortie) {
    auto finit = [&](int i) {
        if (i < 1) return false;
        return (montant && Y[i - 1] <= niveau && Y[i] >= niveau) ||
               (descendant && Y[i - 1] >= niveau && Y[i] <= niveau);
    };
    int nb = 0;
    for (int i = 1; i < n; ++i) {
        // A sample on the level ends one segment and begins the next, so a segment right after one
        // that reached the level is skipped: rising through 0, 1, 2 with level 1 gives one
        // abscissa. Equal abscissas have no slope to solve with.
        if (!finit(i) || finit(i - 1) || X[i - 1] == X[i]) continue;
        const double pente = (Y[i - 1] - Y[i]) / (X[i - 1] - X[i]);
        // finit puts the level between the two ordinates, so a zero slope means that both lie on
        // it and no single abscissa exists.
        if (pente == 0 || !std::isfinite(pente)) LeveErreurType<EOperation>();
        const double b = Y[i] - pente * X[i];
        // Points (1, 0) and (3, 4) with level 1 give pente = 2, b = -2 and a crossing at 1.5.
        sortie[nb++] = (niveau - b) / pente;
    }
    return nb;
}

// Advances from a kept point along a corridor that narrows sample by sample, and keeps the sample
// where the signal leaves it or the scan ends. One or two points give back the first alone.
int CompressionAngle(int n, const double* X, const double* Y, double* sortieX, double* sortieY) {
    if (n <= 0) return 0;
    double ecartMin = INFINITY;
    for (int i = 1; i < n; ++i) {
        const double d = std::fabs(Y[i] - Y[i - 1]);
        if (d != 0 && d < ecartMin) ecartMin = d;
    }
    sortieX[0] = X[0];
    sortieY[0] = Y[0];
    if (n < 3) return 1;
    if (!std::isfinite(ecartMin)) LeveErreurType<EOperation>();
    // Half-height of the band around each sample: a smallest step of 0.2 gives 0.3.
    const double E = 1.5 * ecartMin;
    double xa = X[0], ya = Y[0];
    int j = 1, nb = 1;
    while (j < n - 1) {
        auto angle = [&](double decalage) { return std::atan((Y[j] - ya + decalage) / (X[j] - xa)); };
        double U = angle(2 * E), D = angle(-2 * E);
        for (;;) {
            const double dx = X[j] - xa;
            // At the first sample after the anchor these are Y[j] + E and Y[j] - E, exactly its
            // own band; later samples are tested against the narrowed angles.
            const double v = std::tan(U) * dx + ya - E, w = std::tan(D) * dx + ya + E;
            const double bas = std::min(v, w), haut = std::max(v, w);
            const double yBas = Y[j] - E, yHaut = Y[j] + E;
            const bool dedans = (yBas >= bas && yBas <= haut) || (yHaut >= bas && yHaut <= haut) ||
                                (bas >= yBas && bas <= yHaut) || (haut >= yBas && haut <= yHaut);
            if (!dedans) break;
            U = std::min(U, angle(2 * E));
            D = std::max(D, angle(-2 * E));
            if (j + 1 >= n - 1) break;
            ++j;
        }
        const double dx = X[j] - xa;
        // The kept ordinate is the middle of the corridor at X[j], not Y[j] itself, and it serves
        // as the next anchor.
        const double y = ((std::tan(U) * dx + ya - E) + (std::tan(D) * dx + ya + E)) / 2;
        sortieX[nb] = X[j];
        sortieY[nb] = y;
        ++nb;
        xa = X[j];
        ya = y;
        ++j;
    }
    return nb;
}

int ExtrairePeriodes(int n, const double* X, const double* Y, bool unePeriode, double f, double* sortieX,
                     double* sortieY) {
    if (std::isnan(f)) {
        std::copy_n(X, n, sortieX);
        std::copy_n(Y, n, sortieY);
        return n;
    }
    if (n < 3 || !(f > 0) || !std::isfinite(f)) LeveErreurType<EOperation>();
    const double T = 1 / f;
    double C = std::floor((X[n - 1] - X[0]) / T);
    if (unePeriode || !(C >= 1)) C = 1;
    const double e = X[0] + C * T;
    int v = -1;
    for (int i = 0; i < n - 1 && X[i] < e; ++i) {
        sortieX[i] = X[i];
        sortieY[i] = Y[i];
        v = i;
    }
    // The closing point is computed from points v-1 and v, so at least two must have been copied.
    if (v < 1) LeveErreurType<EOperation>();
    const double d = X[v] - X[v - 1], r = e - X[v];
    // sc is the slope from point v-1 to (e, Y[0]), where a periodic signal closes; sl is that of
    // the last copied segment. Zero slopes become 1e-30 so that the ratio exists, and two flat
    // slopes compare as equal.
    double sc = (Y[0] - Y[v - 1]) / (d + r), sl = (Y[v] - Y[v - 1]) / d;
    if (sc == 0) sc = 1e-30;
    if (sl == 0) sl = 1e-30;
    const double rapport = sc / sl;
    // With X[v-1] = 7, X[v] = 9 and e = 10, similar slopes give 8.5 and differing ones 8. This
    // point replaces point v.
    const double xf = rapport >= 0.5 && rapport <= 2 ? X[v - 1] + (d + r) / 2 : X[v - 1] + r;
    // The closing point lies on the curve: the segment of v-1 .. v+1 that holds its abscissa (the
    // nearer one extended beyond them).
    const int k = (v + 1 < n && (xf - X[v]) * (X[v + 1] - X[v]) > 0) ? v : v - 1;
    const double yf = X[k + 1] == X[k] ? Y[k] : Y[k] + (Y[k + 1] - Y[k]) * (xf - X[k]) / (X[k + 1] - X[k]);
    sortieX[v] = xf;
    sortieY[v] = yf;
    // The outputs are also the input of the resampling, hence the copies.
    std::vector<double> x(sortieX, sortieX + v + 1), y(sortieY, sortieY + v + 1);
    ReechantillonnageLineaire(v + 1, x.data(), y.data(), v, 0, sortieY, sortieX, v + 1);
    return v + 1;
}

namespace {
// Frequency of the rising crossings of Y through the middle of its range (5 % of hysteresis), each
// timed by linear interpolation and numbered by the rough frequency f from the previous one: the
// slope of their times by least squares. f itself when fewer than three crossings are found or when
// the fit strays from it by more than 2 %.
double FrequenceSurPassages(int n, const double* X, const double* Y, double f) {
    const double mini = MinimumValeurs(n, Y), maxi = MaximumValeurs(n, Y);
    if (!(maxi > mini) || !std::isfinite(maxi - mini)) return f;
    const double niveau = mini + (maxi - mini) / 2, bas = niveau - (maxi - mini) * 0.05;
    long double sk = 0, st = 0, skk = 0, skt = 0;
    double t0 = 0, tPrecedent = 0, k = 0;
    int compte = 0;
    bool arme = false;
    for (int i = 0; i < n; ++i) {
        const double v = Y[i];
        if (!std::isfinite(v)) {
            arme = false;
            continue;
        }
        // A crossing counts only after a dip below bas, so noise around the level is not counted
        // twice. For a range of -1 to 1, bas is -0.1.
        if (v < bas) arme = true;
        if (!arme || !(v > niveau)) continue;
        arme = false;
        // Y[i-1] is finite and at most the level: the crossing lies in [X[i-1], X[i]).
        const double t = X[i - 1] + (niveau - Y[i - 1]) * (X[i] - X[i - 1]) / (v - Y[i - 1]);
        if (compte == 0) {
            t0 = t;
        } else {
            // Periods elapsed since the previous crossing, so a missed one leaves no error in the
            // numbering: f = 50 and a gap of 0.0405 give 2. A gap that rounds to 0 is dropped and
            // tPrecedent stays.
            const double pas = std::round((t - tPrecedent) * f);
            if (pas < 1) continue;
            k += pas;
        }
        tPrecedent = t;
        const long double kl = k, tl = t - t0;
        sk += kl;
        st += tl;
        skk += kl * kl;
        skt += kl * tl;
        ++compte;
    }
    if (compte < 3) return f;
    const long double c = compte, d = c * skk - sk * sk;
    if (!(d > 0)) return f;
    const double periode = static_cast<double>((c * skt - sk * st) / d);
    const double affinee = 1 / periode;
    if (!(affinee > 0) || !std::isfinite(affinee) || std::fabs(affinee / f - 1) > 0.02) return f;
    return affinee;
}
} // namespace

int EchantillonsPeriodesEntieres(int n, const double* X, const double* Y, double f) {
    if (std::isnan(f) || n < 2) return n;
    if (!(f > 0) || !std::isfinite(f)) LeveErreurType<EOperation>();
    const double te = (X[n - 1] - X[0]) / (n - 1);
    if (!(te > 0) || !std::isfinite(te)) LeveErreurType<EOperation>();
    // Samples a period; the block of C periods is the whole count nearest to C·p, at most n.
    const double p = 1 / (FrequenceSurPassages(n, X, Y, f) * te);
    // The half sample admits a block that rounds down to n: with n = 1000 and p = 333.4, three
    // periods make 1000.2 samples and are kept.
    double C = std::floor((n + 0.5) / p);
    // Exactly n + 0.5 would round up past n: n = 10 and p = 3.5 fall back from 3 periods to 2, or
    // 7 samples.
    if (C * p >= n + 0.5) C -= 1;
    if (!(C >= 1)) return n;
    return static_cast<int>(std::clamp(std::round(C * p), 2.0, static_cast<double>(n)));
}

void PolygoneBezier(int n, const double* X, const double* Y, double* sortieX, double* sortieY) {
    if (n <= 0) return;
    auto polygone = [n](const double* P, double* S) {
        auto mid = [](double a, double b) { return (a + b) / 2; };
        auto pousse = [](double a, double b) { return a - (b - a) * 30 / 100; };
        for (int i = 0; i < n; ++i)
            S[3 * i] = P[i];
        if (n == 2) {
            // No interior point: the segment is straight.
            S[1] = P[0] + (P[1] - P[0]) / 3;
            S[2] = P[0] + 2 * (P[1] - P[0]) / 3;
            return;
        }
        for (int i = 1; i <= n - 2; ++i) {
            // Each handle mixes the middle of its segment with a point pushed 30 % away from the
            // opposite neighbour. For 0, 10, 20 the handles around 10 are 6.75 and 13.25.
            S[3 * i - 1] = mid(mid(P[i], P[i - 1]), mid(pousse(P[i], P[i + 1]), P[i]));
            S[3 * i + 1] = mid(mid(P[i], P[i + 1]), mid(pousse(P[i], P[i - 1]), P[i]));
        }
        if (n >= 3) {
            // The end points have one neighbour, so their handles derive from the interior ones
            // and must come after them.
            S[1] = mid(S[2], P[0]);
            S[3 * n - 4] = mid(S[3 * n - 5], P[n - 1]);
        }
    };
    polygone(X, sortieX);
    polygone(Y, sortieY);
}

int IntervalleContenant(int n, const double* X, double x) {
    for (int p = 0; p + 1 < n; ++p) {
        const double a = X[p], b = X[p + 1];
        // Half-open intervals give a shared point to one interval, leave equal abscissas empty and
        // put the last point in none.
        if (a <= b ? (x >= a && x < b) : (x > b && x <= a)) return p;
    }
    return -1;
}

double IntegraleEntreBornes(int n, const double* X, const double* Y, double borne1, double borne2) {
    if (n < 2) LeveErreurType<ENbPointsCommuniquesInsuffisant>();
    // Integral from X[0] to b along the polyline, b lying in interval p.
    auto depuisDebut = [&](double b, int p) {
        double partiel = 0;
        if (X[p + 1] != X[p]) {
            const double yb = Y[p] + (Y[p + 1] - Y[p]) * (b - X[p]) / (X[p + 1] - X[p]);
            partiel = (Y[p] + yb) * (b - X[p]) / 2;
        }
        return IntegraleEntreIndex(X, Y, 0, p) + partiel;
    };
    const int p1 = IntervalleContenant(n, X, borne1), p2 = IntervalleContenant(n, X, borne2);
    const double a = p1 < 0 ? 0 : depuisDebut(borne1, p1);
    // The last abscissa itself belongs to no interval, and the full integral is then the exact
    // answer. Bounds given in reverse order inside the curve change the sign.
    const double b = p2 < 0 ? IntegraleEntreIndex(X, Y, 0, n - 1) : depuisDebut(borne2, p2);
    return b - a;
}

int FusionneAbscissesEgales(int n, double* X, double* Y) {
    int nb = 0;
    for (int i = 0; i < n; ++i) {
        // Comparing with the last kept point needs equal abscissas to be neighbours. nb never
        // passes i, so the arrays can be rewritten in place.
        if (nb > 0 && X[i] == X[nb - 1]) continue;
        X[nb] = X[i];
        Y[nb] = Y[i];
        ++nb;
    }
    return nb;
}
