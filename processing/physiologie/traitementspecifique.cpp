/*
 * Derives physiological results from sampled curves: rates, volumes per breath, oxygen quantities
 * and crests. Points are copied from the source curve into local vectors, processed there, and
 * written to the destination with its size, its zero point and, for some results, its unit. The
 * two rate methods share resampling, smoothing and a final writing step. The volume and oxygen
 * methods share the pairing of maxima with minima done in Cycles, and IntensiteRespiratoire builds
 * on the per-cycle VO2 from O2ParCycle. The public methods keep no state between calls and run
 * their work inside SafeCall.
 */
#include "processing/physiologie/traitementspecifique.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/fctguid.h"
#include "processing/courbes/accescourbe.h"
#include "processing/courbes/detectioncourbes.h"
#include "processing/noyaux/detection.h"
#include "processing/noyaux/filtresrecursifs.h"
#include "processing/noyaux/lissagebezier.h"
#include "processing/noyaux/reechantillonnage.h"
#include "processing/racine/etattraitement.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace acces_courbe;
using Valeurs = std::vector<double>;

namespace {

// The constant exists for its initialiser, which registers the factory during static
// initialisation. Detach passes the reference held by p to the caller instead of releasing it.
[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::TraitementSpecifique, [](void** out) {
    ComPtr<ITraitementSpecifique> p = TExceptionCOM::Create<TTraitementSpecifique>();
    *out = p.Detach();
});

constexpr int kPointsMaximum = 100000;

// Working copy of a curve; X and Y both hold n values and can be modified without touching the
// curve they came from.
struct TPoints {
    int n = 0;
    Valeurs X, Y;
};

TPoints Points(ICourbe2D* courbe) {
    TPoints p;
    p.n = NbPoints(courbe);
    p.X = Lire(Abscisse(courbe).Get(), p.n);
    p.Y = Lire(Ordonnee(courbe).Get(), p.n);
    return p;
}

// Writes the points (sized to their number) into the destination.
void Resultat(ICourbe2D* destination, const double* X, const double* Y, int n) {
    Dimensionner(destination, n);
    Ecrire(Abscisse(destination).Get(), X, n);
    Ecrire(Ordonnee(destination).Get(), Y, n);
}

// The unit belongs to the ordinate; the abscissa's unit is not changed.
void Unite(ICourbe2D* destination, const char* unite) {
    OleCheck(Ordonnee(destination)->Set_Unite(unite));
}

// The source on equal steps: its own step when it is at most `pas`, else `pas` (at most 100 000
// points over the whole source). The destination receives the resampled points.
TPoints Reechantillonne(ICourbe2D* source, ICourbe2D* destination, double pas, double& pasUtilise) {
    // The source is copied before the destination is resized and written.
    const TPoints s = Points(source);
    Requise(destination);
    if (s.n < 2) LeveErreurType<ENbPointsInsuffisant>();
    const double etendue = s.X[static_cast<size_t>(s.n - 1)] - s.X[0];
    // Mean step, from the two end points only: 1001 points from 0 to 10 give 0.01.
    const double dt = etendue / (s.n - 1);
    // isfinite also rejects a NaN or infinite end abscissa, which the comparison with 0 would not
    // catch in the NaN case.
    if (!std::isfinite(dt) || dt <= 0) LeveErreurType<EDonneesNonOrdonnees>();
    TPoints r;
    if (dt <= pas) {
        r.n = s.n;
        pasUtilise = dt;
    } else {
        // Halves to even (the default rounding mode).
        const double compte = std::nearbyint(etendue / pas + 1);
        // Compared while still a double, so a huge quotient never reaches the cast to int. A span
        // of 2000 with pas = 0.01 asks for 200001 points, and gets 100000 with a step of about
        // 0.02.
        if (compte > kPointsMaximum) {
            r.n = kPointsMaximum;
            pasUtilise = etendue / (kPointsMaximum - 1);
        } else {
            // At least 2 here: dt > pas means that etendue / pas exceeds s.n - 1, itself at least
            // 1. The resampling below needs that minimum.
            r.n = static_cast<int>(compte);
            pasUtilise = pas;
        }
    }
    r.X.resize(static_cast<size_t>(r.n));
    r.Y.resize(r.X.size());
    // The two -1 select the whole source.
    ReechantillonnageLineaire(s.n, s.X.data(), s.Y.data(), -1, -1, r.Y.data(), r.X.data(), r.n);
    Resultat(destination, r.X.data(), r.Y.data(), r.n);
    return r;
}

// Smooths p in place through temporary buffers, keeping the number of points. taille must not
// exceed 25, or LissageBezier raises an error.
void Bezier(TPoints& p, int taille) {
    Valeurs X(p.X.size()), Y(p.Y.size());
    LissageBezier(p.n, p.X.data(), p.Y.data(), p.n, X.data(), Y.data(), taille);
    p.X.swap(X);
    p.Y.swap(Y);
}

// Number of points covering 2 units of time: 200 for a step of 0.01, 2000 for 0.001. A step above
// 4 would round to 0, hence the minimum of 1.
int Fenetre(double pas) {
    return std::max(1, static_cast<int>(std::lround(2 / pas)));
}

// Mean of the first n values only, as the vectors are often larger than their useful part; 0 when
// there are none.
double Moyenne(const Valeurs& v, int n) {
    if (n <= 0) return 0;
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += v[static_cast<size_t>(i)];
    return s / n;
}

// Rates at their times into the destination; returns their mean.
double Frequences(ICourbe2D* destination, const Valeurs& temps, const Valeurs& frequences, int k, double premier,
                  const char* unite) {
    // Only the first k entries are results; the vectors were sized for the worst case.
    Resultat(destination, temps.data(), frequences.data(), k);
    OleCheck(destination->Set_PointZeroHisto(premier));
    Unite(destination, unite);
    return Moyenne(frequences, k);
}

// X and Y are sized to the source's point count, but only the first n entries are crests.
struct TCretes {
    Valeurs X, Y;
    int n = 0;
};

// Finds maxima or minima with the given threshold. A threshold of 0 or NaN means automatic: a
// quarter of the signal's range, so values from -1 to 3 give 1.
TCretes Cretes(const TPoints& s, double seuil, bool maxi) {
    TCretes c;
    c.X.resize(static_cast<size_t>(s.n));
    c.Y.resize(c.X.size());
    double h = seuil;
    if (h == 0 || std::isnan(h)) {
        // Starting from opposite infinities leaves mx < mn when there is no usable value, and the
        // threshold then stays at 0.
        double mn = HUGE_VAL, mx = -HUGE_VAL;
        for (double v : s.Y) {
            if (std::isnan(v)) continue;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        h = mx >= mn ? (mx - mn) / 4 : 0;
    }
    c.n = DetecteCretes(s.n, s.X.data(), s.Y.data(), h, maxi, c.X.data(), c.Y.data());
    return c;
}

void Crete(ICourbe2D* source, ICourbe2D* destination, double seuil, bool maxi) {
    const TPoints s = Points(source);
    Requise(destination);
    const TCretes c = Cretes(s, seuil, maxi);
    Resultat(destination, c.X.data(), c.Y.data(), c.n);
}

// Volume of each respiratory cycle (fall from a maximum to the next minimum) at the minimum's time;
// origine: time of a first minimum that has no maximum before it, else 0.
struct TCycles {
    Valeurs t, V;
    int n = 0;
    double origine = 0;
};

// Pairs each retained maximum with the minimum that follows it, taking the two crest lists as
// alternating. With maxima at 1, 3, 5 and minima at 0, 2, 4, 6, the pairs are (1, 2), (3, 4) and
// (5, 6).
TCycles Cycles(ICourbe2D* volume, double seuilMaxi, double seuilMini, bool cumuler) {
    const TPoints s = Points(volume);
    const TCretes maxi = Cretes(s, seuilMaxi, true), mini = Cretes(s, seuilMini, false);
    TCycles r;
    int G = std::min(maxi.n, mini.n);
    if (G == 0) return r;
    // N is the shift between the two lists: 1 when the first minimum comes before the first
    // maximum and so closes no cycle.
    const int N = mini.X[0] < maxi.X[0] ? 1 : 0;
    // The skipped minimum must not cost a cycle when the minima outnumber the maxima. In the
    // example above G goes from 3 to 4, and G - N gives the 3 cycles.
    if (maxi.n < mini.n && N == 1) ++G;
    r.n = G - N;
    r.t.resize(static_cast<size_t>(std::max(r.n, 0)));
    r.V.resize(r.t.size());
    for (int i = 0; i < r.n; ++i) {
        const size_t im = static_cast<size_t>(i + N);
        r.V[static_cast<size_t>(i)] = maxi.Y[static_cast<size_t>(i)] - mini.Y[im];
        r.t[static_cast<size_t>(i)] = mini.X[im];
        // The previous entry already holds the running total, so volumes 0.5, 0.4, 0.6 become 0.5,
        // 0.9, 1.5.
        if (cumuler && i > 0) r.V[static_cast<size_t>(i)] += r.V[static_cast<size_t>(i - 1)];
    }
    r.origine = N == 1 ? mini.X[0] : 0;
    return r;
}

// Compares the parsed GUIDs rather than their text.
bool MemeUnite(const std::string& a, const char* b) {
    return TFctGuid::GuidIdentique(TFctGuid::StringToGuidSecurise(a), TFctGuid::StringToGuidSecurise(b));
}

// O2 (20.9 % of inspired air less the measured %) or VO2 of each cycle into the destination.
TCycles O2ParCycle(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi, double seuilMini,
                   bool cumuler, bool vo2) {
    Requise(o2);
    Requise(destination);
    // Volumes are asked for without accumulation, whatever cumuler says: each one is multiplied by
    // its own cycle's rate, and the running sum is made on the products below.
    TCycles c = Cycles(volume, seuilMaxi, seuilMini, false);
    Valeurs Y(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i) {
        const size_t k = static_cast<size_t>(i);
        double taux = 0;
        OleCheck(o2->ValeurYPourX(c.t[k], &taux));
        // With a reading of 16.9 % and a volume of 0.5, the O2 value is 4 and the VO2 value is 4 *
        // 0.5 / 100 = 0.02.
        Y[k] = vo2 ? (20.9 - taux) * c.V[k] / 100 : 20.9 - taux;
        if (cumuler && i > 0) Y[k] += Y[k - 1];
    }
    Resultat(destination, c.t.data(), Y.data(), c.n);
    // Only VO2 sets a unit, chosen by whether the O2 curve is expressed in percent; plain O2
    // leaves the destination's unit alone.
    if (vo2) {
        std::string unite;
        OleCheck(Ordonnee(o2)->Get_Unite(&unite));
        Unite(destination, MemeUnite(unite, kUniteO2Pourcent) ? kUniteVO2DepuisPourcent : kUniteVO2);
    }
    OleCheck(destination->Set_PointZeroHisto(c.origine));
    // The returned V holds the O2 or VO2 values instead of the volumes; IntensiteRespiratoire
    // relies on this.
    c.V = Y;
    return c;
}

// Maxima then minima of the alternating lobes of the signal: a positive lobe's maximum, the
// following non-positive lobe's minimum, and so on; a lobe cut by the end of the signal is left out.
void Lobes(const TPoints& p, Valeurs& valeurs, Valeurs& temps) {
    int i = 0;
    const int n = p.n;
    // Skips the start up to the first positive value, so the output begins with a maximum. Written
    // as a negation, the test also passes over NaN.
    while (i < n && !(p.Y[static_cast<size_t>(i)] > 0))
        ++i;
    while (i < n) {
        int iMax = i;
        while (i < n && p.Y[static_cast<size_t>(i)] > 0) {
            if (p.Y[static_cast<size_t>(i)] > p.Y[static_cast<size_t>(iMax)]) iMax = i;
            ++i;
        }
        // The signal ended inside the lobe, so its true extreme is unknown.
        if (i >= n) return;
        valeurs.push_back(p.Y[static_cast<size_t>(iMax)]);
        temps.push_back(p.X[static_cast<size_t>(iMax)]);
        int iMin = i;
        while (i < n && !(p.Y[static_cast<size_t>(i)] > 0)) {
            if (p.Y[static_cast<size_t>(i)] < p.Y[static_cast<size_t>(iMin)]) iMin = i;
            ++i;
        }
        // Returning here leaves a maximum without its minimum, hence an odd number of entries that
        // the caller has to allow for.
        if (i >= n) return;
        valeurs.push_back(p.Y[static_cast<size_t>(iMin)]);
        temps.push_back(p.X[static_cast<size_t>(iMin)]);
    }
}

// Turns a null output pointer into an error. It is called inside the SafeCall lambda because the
// public methods are noexcept.
template <class T> T& Sortie(T* p) {
    if (!p) LeveErreurType<EPointeurNonAlloue>();
    return *p;
}

} // namespace

// Chain: resample, smooth, normalise over a sliding window, reduce to two levels, then measure
// rates from the transitions. The destination first receives the resampled signal, which
// Frequences replaces with the rates at the end.
HRESULT TTraitementSpecifique::FrequenceRespiratoire(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                                                     int32_t cyclesParMesure) noexcept {
    return SafeCall([&] {
        double& m = Sortie(moyenne);
        double pas = 0;
        TPoints p = Reechantillonne(source, destination, 0.01, pas);
        // A Bézier segment passes through its end points, so one pass leaves the junctions
        // unmoved. They fall every 18 points here and every 16 in the next pass, so the junction
        // at point 18 lies inside the segment from 16 to 32 and gets smoothed then.
        Bezier(p, 19);
        Bezier(p, 17);
        const size_t n = p.Y.size();
        Valeurs norme(n), binaire(n), temps(n), frequences(n);
        NormalisationParFenetre(p.Y.data(), norme.data(), p.n, true, Fenetre(pas));
        BinaireSeuil(norme.data(), binaire.data(), p.n, 0.1);
        double premier = NaNPirox;
        const int k = FrequenceParTransitions(p.X.data(), binaire.data(), temps.data(), premier, cyclesParMesure,
                                              p.n, frequences.data());
        m = Frequences(destination, temps, frequences, k, premier, kUniteCyclesParMinute);
    });
}

// Works on the alternating lobes of the filtered signal instead of level transitions: a beat
// candidate is a maximum with the minimum after it. As with the respiratory rate, the destination
// holds the resampled signal until the rates replace it.
HRESULT TTraitementSpecifique::FrequenceCardiaque(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                                                  int32_t battementsParMesure) noexcept {
    return SafeCall([&] {
        double& m = Sortie(moyenne);
        double pas = 0;
        TPoints p = Reechantillonne(source, destination, 0.001, pas);
        Bezier(p, 19);
        Bezier(p, 17);
        Valeurs filtre(p.Y.size());
        // Both filter settings scale with the step really used, giving 0.01 and 0.15 for a step of
        // 0.001. The second filter writes back into p.Y, which the next smoothing and Lobes read.
        PasseBasOrdre2(p.n, p.Y.data(), filtre.data(), 10 * pas);
        PasseHautOrdre1(p.n, filtre.data(), p.Y.data(), 150 * pas);
        Bezier(p, 15);
        Valeurs extremes, instants;
        Lobes(p, extremes, instants);
        // The integer division drops a last maximum that has no minimum.
        const int paires = static_cast<int>(extremes.size() / 2);
        Valeurs amplitude(static_cast<size_t>(paires)), temps(amplitude.size());
        for (size_t k = 0; k < amplitude.size(); ++k) {
            // Even entries are maxima and odd ones minima: 0.8 at 1.00 followed by -0.4 at 1.04
            // gives an amplitude of 1.2 dated 1.02.
            amplitude[k] = extremes[2 * k] - extremes[2 * k + 1];
            temps[k] = (instants[2 * k] + instants[2 * k + 1]) / 2;
        }
        Valeurs norme(amplitude.size()), garde(amplitude.size()), impulsions(amplitude.size());
        NormalisationParFenetre(amplitude.data(), norme.data(), paires, false, Fenetre(pas));
        GardeAuDessusSeuil(norme.data(), garde.data(), paires, 0.55);
        SigneValeurs(garde.data(), impulsions.data(), paires);
        Valeurs sortieTemps(amplitude.size()), frequences(amplitude.size());
        double premier = NaNPirox;
        const int k = FrequenceParImpulsions(temps.data(), impulsions.data(), sortieTemps.data(), premier,
                                             battementsParMesure, paires, frequences.data());
        m = Frequences(destination, sortieTemps, frequences, k, premier, kUniteBattementsParMinute);
    });
}

// Volumes per cycle, or their running total when cumuler is set, dated at the minimum that ends
// the cycle.
HRESULT TTraitementSpecifique::VolumeAirCumule(ICourbe2D* source, ICourbe2D* destination, double seuilMaxi,
                                               double seuilMini, WordBool cumuler) noexcept {
    return SafeCall([&] {
        Requise(destination);
        const TCycles c = Cycles(source, seuilMaxi, seuilMini, cumuler != 0);
        Resultat(destination, c.t.data(), c.V.data(), c.n);
        OleCheck(destination->Set_PointZeroHisto(c.origine));
    });
}

HRESULT TTraitementSpecifique::DetectionCreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept {
    return SafeCall([&] { Crete(source, destination, seuil, true); });
}
HRESULT TTraitementSpecifique::DetectionCreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept {
    return SafeCall([&] { Crete(source, destination, seuil, false); });
}

// Shares its whole path with VO2Cumule; only the last flag differs, and the returned cycles are
// not needed.
HRESULT TTraitementSpecifique::O2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi,
                                        double seuilMini, WordBool cumuler) noexcept {
    return SafeCall([&] { O2ParCycle(o2, volume, destination, seuilMaxi, seuilMini, cumuler != 0, false); });
}
HRESULT TTraitementSpecifique::VO2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi,
                                         double seuilMini, WordBool cumuler) noexcept {
    return SafeCall([&] { O2ParCycle(o2, volume, destination, seuilMaxi, seuilMini, cumuler != 0, true); });
}

// Mean slope of a cumulated curve between its zero point and its last point, times 60 to go from
// seconds to minutes. From 0 to 0.5 over 30 s gives 1.
HRESULT TTraitementSpecifique::ConsommationMoyenneO2(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] {
        double& r = Sortie(out);
        const TPoints p = Points(courbe);
        // Set before the early exit, so an empty curve, or one whose last point lies at the
        // origin, gives 0 without an error.
        r = 0;
        if (p.n == 0) return;
        double x0 = 0, y0 = 0;
        OleCheck(courbe->Get_PointZeroHisto(&x0));
        // Without a zero point the first point is the origin, with its own ordinate; otherwise the
        // ordinate at the origin is taken as 0.
        if (std::isnan(x0)) {
            x0 = p.X[0];
            y0 = p.Y[0];
        }
        const double d = p.X[static_cast<size_t>(p.n - 1)] - x0;
        if (d != 0) r = (p.Y[static_cast<size_t>(p.n - 1)] - y0) * 60 / d;
    });
}

// Fits a line through the curve and reads it at 220 - age, the usual estimate of maximum heart
// rate, so X is expected to be a heart rate. At age 40, a = 0.02 and b = -0.6 give 0.02 * 180 -
// 0.6 = 3.
HRESULT TTraitementSpecifique::VO2Max(ICourbe2D* consommation, int32_t age, double* out) noexcept {
    return SafeCall([&] {
        double& r = Sortie(out);
        const TPoints p = Points(consommation);
        // The affine model a·X + b by least squares over the whole curve (points with a NaN left out).
        double n = 0, sx = 0, sy = 0;
        for (int i = 0; i < p.n; ++i) {
            const double x = p.X[static_cast<size_t>(i)], y = p.Y[static_cast<size_t>(i)];
            if (std::isnan(x) || std::isnan(y)) continue;
            n += 1;
            sx += x;
            sy += y;
        }
        if (n < 2) LeveErreurType<ENbPointsInsuffisant>();
        // The means come from a first pass so that the second sums deviations, which keeps
        // precision when abscissas are far from 0.
        const double mx = sx / n, my = sy / n;
        double sxx = 0, sxy = 0;
        for (int i = 0; i < p.n; ++i) {
            const double x = p.X[static_cast<size_t>(i)], y = p.Y[static_cast<size_t>(i)];
            if (std::isnan(x) || std::isnan(y)) continue;
            sxx += (x - mx) * (x - mx);
            sxy += (x - mx) * (y - my);
        }
        // Equal abscissas throughout leave the slope undefined.
        if (sxx == 0) LeveErreurType<ELimitesEgales>();
        const double a = sxy / sxx, b = my - a * mx;
        r = a * (220 - age) + b;
    });
}

HRESULT TTraitementSpecifique::IntensiteRespiratoire(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination,
                                                     double masse, int32_t cyclesParValeur,
                                                     double* moyenne) noexcept {
    return SafeCall([&] {
        double& m = Sortie(moyenne);
        m = 0;
        // Also writes the VO2 per cycle to the destination, which keeps that content if the method
        // stops just below.
        TCycles c = O2ParCycle(o2, volume, destination, 0.1, 0.1, false, true);
        const int n = c.n;
        if (n <= 1) return;
        Valeurs v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            // The first cycle has no predecessor, so its duration runs from the first minimum, or
            // from 0 when the signal starts with a maximum.
            const double dt = c.t[k] - (i == 0 ? c.origine : c.t[k - 1]);
            // Per hour and per unit of mass: 0.02 in 4 s for a mass of 60 gives 0.02 / 4 * 3600 /
            // 60 = 0.3.
            v[k] = c.V[k] / dt * 3600 / masse;
        }
        // Taken before grouping, so the mean covers all cycles, including those that no group will
        // hold.
        m = Moyenne(v, n);
        int a = std::max(cyclesParValeur, 1);
        // With 22 cycles grouped by 4, q = 5: five values come out and the last two cycles are
        // left out.
        const int q = n / a;
        const int g = q < 3 ? 2 : q;
        // The group size is capped at q, so 20 cycles by 5 give 4 groups of 4. When grouping takes
        // place, g * a stays within n.
        if (a >= q) a = q;
        int taille = n;
        Valeurs t = c.t;
        if (a > 1) {
            for (int k = 0; k < g; ++k) {
                double s = 0;
                for (int j = 0; j < a; ++j)
                    s += v[static_cast<size_t>(k * a + j)];
                // Averaging in place works because k never passes k * a, the first value its group
                // reads. The group takes the time of its last cycle.
                v[static_cast<size_t>(k)] = s / a;
                t[static_cast<size_t>(k)] = c.t[static_cast<size_t>(k * a + a - 1)];
            }
            taille = g;
        }
        Resultat(destination, t.data(), v.data(), taille);
        OleCheck(destination->Set_PointZeroHisto(c.origine));
        Unite(destination, kUniteO2ParMasse);
    });
}
