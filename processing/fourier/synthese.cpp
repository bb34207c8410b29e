/*
 * Rebuilds a sampled signal from its spectrum lines, either by summing sines and cosines at given
 * abscissas or by an inverse radix-2 transform. The numeric functions work on plain arrays;
 * TClass_Synthese copies the source curves into vectors, prepares the destination, calls one of
 * them and writes the ordinates, and TSynthese exposes it through COM with SafeCall. Large sums
 * switch to a rotation method when the abscissas are regular enough; others are evaluated term by
 * term. The transform form computes its result before resizing the destination, while the summed
 * forms must prepare it first because they need its abscissas.
 */
#include "processing/fourier/synthese.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/courbes/accescourbe.h"
#include "processing/racine/etattraitement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

void AbscissesSynthese(int nbPoints, double te, double* X) {
    if (te == 0 || nbPoints < 1) return;
    X[0] = 0;
    for (int k = 1; k < nbPoints; ++k)
        X[k] = X[k - 1] + te;
}

namespace {
// Points handled by one rotation run: the sine and cosine are computed afresh every 256 points, so
// rounding drift cannot build up over a long signal.
constexpr int kBloc = 256;
// Below this many terms the sums are evaluated term by term (to the last bit of each sine).
constexpr int64_t kTermesDirects = 1 << 18;

// The abscissas are finite and, block by block, evenly spaced to within their rounding (those of a
// synthesis, each the previous plus the period, are).
bool BlocsReguliers(int n, const double* t) {
    if (n < 3) return false;
    double m = 0;
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(t[k])) return false;
        m = std::max(m, std::abs(t[k]));
    }
    for (int k0 = 0; k0 < n; k0 += kBloc) {
        const int fin = std::min(n, k0 + kBloc);
        if (fin - k0 < 3) continue;
        const double pas = (t[fin - 1] - t[k0]) / (fin - 1 - k0);
        if (pas == 0) return false;
        // Allows a billionth of the step plus 512 epsilons of the largest abscissa, since
        // abscissas made by repeated addition carry rounding on the scale of their own size.
        const double tolerance = 1e-9 * std::abs(pas) + 2 * kBloc * std::numeric_limits<double>::epsilon() * m;
        for (int k = k0 + 1; k < fin - 1; ++k)
            if (!(std::abs(t[k] - (t[k0] + (k - k0) * pas)) <= tolerance)) return false;
    }
    return true;
}

// Y[k] += a·sin(2π·f·t[k] + phi) + b·cos(2π·f·t[k] + phi) on abscissas regular by blocks: the angle
// computed at the start of each block, then one rotation a point.
void AjouteSinusoide(double a, double b, double f, double phi, int n, const double* t, double* Y) {
    const double w = 2 * std::numbers::pi * f;
    for (int k0 = 0; k0 < n; k0 += kBloc) {
        const int fin = std::min(n, k0 + kBloc);
        const double pas = fin - 1 > k0 ? (t[fin - 1] - t[k0]) / (fin - 1 - k0) : 0;
        const double cd = std::cos(w * pas), sd = std::sin(w * pas);
        const double angle = w * t[k0] + phi;
        double sn = std::sin(angle), cs = std::cos(angle);
        for (int k = k0; k < fin; ++k) {
            Y[k] += a * sn + b * cs;
            // Angle addition gives the sine and cosine one step further on. s2 holds the new sine
            // because the cosine still needs the old one.
            const double s2 = sn * cd + cs * sd;
            cs = cs * cd - sn * sd;
            sn = s2;
        }
    }
}

// A line that adds nothing anywhere (NaN and infinite values still spread as in the sum itself).
bool LigneNulle(double a, double b, double f, double phi) {
    return a == 0 && b == 0 && std::isfinite(f) && std::isfinite(phi);
}
} // namespace

void SyntheseAmplitudePhase(int nbLignes, const double* f, const double* A, int nbPhases, const double* phi,
                            int nbPoints, const double* t, double* Y) {
    const double deuxPi = 2 * std::numbers::pi;
    const int lignes = std::min(nbLignes, nbPhases);
    // Long sums on evenly spaced abscissas (every synthesis of the program): line by line, by rotation.
    if (static_cast<int64_t>(nbPoints) * lignes > kTermesDirects && BlocsReguliers(nbPoints, t)) {
        std::fill(Y, Y + nbPoints, nbLignes > 0 ? A[0] : 0);
        for (int j = 1; j < lignes; ++j)
            if (!LigneNulle(A[j], 0, f[j], phi[j])) AjouteSinusoide(A[j], 0, f[j], phi[j], nbPoints, t, Y);
        return;
    }
    for (int k = 0; k < nbPoints; ++k) {
        double y = nbLignes > 0 ? A[0] : 0;
        for (int j = 1; j < lignes; ++j)
            y += A[j] * std::sin(deuxPi * f[j] * t[k] + phi[j]);
        Y[k] = y;
    }
}

void SyntheseSerie(int nbLignes, const double* f, const double* S, int nbCosinus, const double* C,
                   int nbPoints, const double* t, double* Y) {
    const double deuxPi = 2 * std::numbers::pi;
    const int lignes = std::min(nbLignes, nbCosinus);
    if (static_cast<int64_t>(nbPoints) * lignes > kTermesDirects && BlocsReguliers(nbPoints, t)) {
        std::fill(Y, Y + nbPoints, 0.0);
        for (int j = 0; j < lignes; ++j)
            if (!LigneNulle(S[j], C[j], f[j], 0)) AjouteSinusoide(S[j], C[j], f[j], 0, nbPoints, t, Y);
        return;
    }
    for (int k = 0; k < nbPoints; ++k) {
        double y = 0;
        for (int j = 0; j < lignes; ++j) {
            const double a = deuxPi * f[j] * t[k];
            y += S[j] * std::sin(a) + C[j] * std::cos(a);
        }
        Y[k] = y;
    }
}

bool TransformeeRadix2(int n, double* re, double* im, bool inverse) {
    int m = 0;
    while ((1 << m) < n && m < 31)
        ++m;
    // n = 1000 stops at m = 10 and is refused because 1024 differs. This comes before any change
    // to re and im, and n >= 4 guarantees that c[1] and s[1] exist.
    if (n < 4 || m > 14 || (1 << m) != n) return false;

    // Twiddles by recurrence from the first angle.
    const int demi = n / 2;
    std::vector<double> c(demi), s(demi);
    c[0] = 1;
    s[0] = 0;
    c[1] = std::cos(2 * std::numbers::pi / n);
    s[1] = -std::sqrt(1 - c[1] * c[1]);
    for (int k = 2; k < demi; ++k) {
        c[k] = c[1] * c[k - 1] - s[k - 1] * s[1];
        s[k] = s[1] * c[k - 1] + c[1] * s[k - 1];
    }

    // Bit-reversed reordering: j follows i with its bits mirrored, and i < j swaps each pair once.
    // For n = 8, i = 1 gives j = 4 and swaps; i = 4 gives j = 1 and does not.
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The inverse is the direct transform between two conjugations: this is the first, the second
    // is the negative scale applied to im at the end.
    if (inverse)
        for (int i = 0; i < n; ++i)
            im[i] = -im[i];

    const double r2 = 0.707106781186548;
    // Each pass joins pairs of transforms of length etendue into one of twice the length; for n =
    // 8 the spans are 1, 2, 4 and the twiddle steps 4, 2, 1.
    for (int etendue = 1; etendue < n; etendue *= 2) {
        const int pas = demi / etendue; // twiddle index step for this span
        for (int debut = 0; debut < n; debut += 2 * etendue) {
            for (int k = 0; k < etendue; ++k) {
                const int a = debut + k, b = a + etendue;
                const int q = k * pas; // angle 2π·q/n
                double tr, ti;
                const double xr = re[b], xi = im[b];
                // tr + i·ti is the value at b times exp(-2πi·q/n); multiples of π/4 are handled
                // apart and need at most two multiplications.
                if (q == 0) {
                    tr = xr;
                    ti = xi;
                } else if (4 * q == n / 2) { // π/4
                    tr = r2 * (xr + xi);
                    ti = r2 * (xi - xr);
                } else if (2 * q == n / 2) { // π/2
                    tr = xi;
                    ti = -xr;
                } else if (4 * q == 3 * (n / 2)) { // 3π/4
                    tr = r2 * (xi - xr);
                    ti = -r2 * (xr + xi);
                } else {
                    // (c + i·s)(xr + i·xi) with three multiplications.
                    const double k1 = c[q] * (xr + xi);
                    const double k2 = xr * (s[q] - c[q]);
                    const double k3 = xi * (c[q] + s[q]);
                    tr = k1 - k3;
                    ti = k1 + k2;
                }
                // Index b is written first, while re[a] and im[a] still hold their old values.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }

    const double echelle = 1 / std::sqrt(static_cast<double>(n));
    for (int i = 0; i < n; ++i) {
        re[i] *= echelle;
        im[i] *= inverse ? -echelle : echelle;
    }
    return true;
}

void SyntheseRapideAmplitudePhase(int nbLignes, int nbAmplitudes, const double* A, const double* phi,
                                  int nbPoints, double* Y) {
    const int n = nbLignes;
    std::vector<double> re(n > 0 ? n + 1 : 1), im(n > 0 ? n + 1 : 1);
    // Cancels the 1/√n of the transform, so the amplitudes keep their own size.
    const double racine = std::sqrt(static_cast<double>(std::max(n, 0)));
    for (int j = 0; j < n; ++j) {
        const double a = j < nbAmplitudes ? A[j] : 0;
        const double p = phi[j] * std::numbers::pi / 180;
        // A·(sin p + i·cos p) times exp(iθ) has the real part A·sin(p - θ), which is why only re
        // is read afterwards. With n = 4, A[1] = 1, phi[1] = 90 and the other amplitudes 0, re[1]
        // is 2 and Y is 1, 0, -1, 0.
        re[j] = racine * a * std::sin(p);
        im[j] = racine * a * std::cos(p);
    }
    if (!TransformeeRadix2(n, re.data(), im.data(), true))
        LeveErreurNiveau3(
            i18n::_("Le nombre de raies doit être une puissance de 2 comprise entre 4 et 16384"));
    // The sum repeats every n points: longer destinations continue the signal.
    for (int k = 0; k < nbPoints; ++k)
        Y[k] = re[k % n];
}

namespace {
using namespace acces_courbe;

[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::Synthese, [](void** out) {
    ComPtr<ISynthese> p = TExceptionCOM::Create<TSynthese>();
    *out = p.Detach();
});

struct TLignes {
    int n = 0;
    std::vector<double> X, Y;
};

TLignes Lignes(ICourbe2D* courbe) {
    TLignes l;
    l.n = NbPoints(courbe);
    l.X = Lire(Abscisse(courbe).Get(), l.n);
    l.Y = Lire(Ordonnee(courbe).Get(), l.n);
    return l;
}

// Destination resized and its abscissas filled; returns them.
std::vector<double> PrepareDestination(ICourbe2D* destination, int nbPoints, double te) {
    Requise(destination);
    if (nbPoints < 0) LeveErreurType<ENbPointsInsuffisant>();
    Dimensionner(destination, nbPoints);
    ComPtr<ICourbe1D> dx = Abscisse(destination);
    // Read after the resizing: with te = 0 these values are the abscissas returned, otherwise the
    // regular ones replace them and are written back.
    std::vector<double> t = Lire(dx.Get(), nbPoints);
    if (te != 0) {
        AbscissesSynthese(nbPoints, te, t.data());
        Ecrire(dx.Get(), t.data(), nbPoints);
    }
    return t;
}
} // namespace

// Frequencies come from the sine curve's abscissas; those of the cosine curve are read but not
// used, so the lines are paired by index.
void TClass_Synthese::NonRapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus,
                                           ICourbe2D* aDestination, int aNbPoints, double aTe) {
    const TLignes s = Lignes(aSerieSinus), c = Lignes(aSerieCosinus);
    const std::vector<double> t = PrepareDestination(aDestination, aNbPoints, aTe);
    std::vector<double> Y(static_cast<size_t>(aNbPoints));
    SyntheseSerie(s.n, s.X.data(), s.Y.data(), c.n, c.Y.data(), aNbPoints, t.data(), Y.data());
    Ecrire(Ordonnee(aDestination).Get(), Y.data(), aNbPoints);
}

void TClass_Synthese::NonRapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase,
                                                      ICourbe2D* aDestination, int aNbPoints, double aTe) {
    const TLignes a = Lignes(aAmplitude), p = Lignes(aPhase);
    const std::vector<double> t = PrepareDestination(aDestination, aNbPoints, aTe);
    std::vector<double> Y(static_cast<size_t>(aNbPoints));
    // Frequencies are the amplitude curve's abscissas and the phases go in as radians, whereas the
    // fast form takes degrees.
    SyntheseAmplitudePhase(a.n, a.X.data(), a.Y.data(), p.n, p.Y.data(), aNbPoints, t.data(), Y.data());
    Ecrire(Ordonnee(aDestination).Get(), Y.data(), aNbPoints);
}

void TClass_Synthese::RapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase,
                                                   ICourbe2D* aDestination, int aNbPoints, double aTe) {
    const TLignes a = Lignes(aAmplitude), p = Lignes(aPhase);
    Requise(aDestination);
    // Checked here as well as in PrepareDestination because a negative count converted to size_t
    // would ask for a huge vector.
    if (aNbPoints < 0) LeveErreurType<ENbPointsInsuffisant>();
    // Computed before the destination is touched, so that a refused size changes nothing.
    std::vector<double> Y(static_cast<size_t>(aNbPoints));
    // The phase curve sets the number of lines. No frequency is passed: line j stands for j
    // periods over p.n points.
    SyntheseRapideAmplitudePhase(p.n, a.n, a.Y.data(), p.Y.data(), aNbPoints, Y.data());
    PrepareDestination(aDestination, aNbPoints, aTe);
    Ecrire(Ordonnee(aDestination).Get(), Y.data(), aNbPoints);
}

HRESULT TSynthese::NonRapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                                        int32_t aNbPoints, double aTe) noexcept {
    return SafeCall(
        [&] { TClass_Synthese::NonRapideDepuisSerie(aSerieSinus, aSerieCosinus, aDestination, aNbPoints, aTe); });
}
HRESULT TSynthese::NonRapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase,
                                                   ICourbe2D* aDestination, int32_t aNbPoints,
                                                   double aTe) noexcept {
    return SafeCall([&] {
        TClass_Synthese::NonRapideDepuisAmplitudeEtPhase(aAmplitude, aPhase, aDestination, aNbPoints, aTe);
    });
}
HRESULT TSynthese::RapideDepuisSerie(ICourbe2D*, ICourbe2D*, ICourbe2D*, int32_t, double) noexcept {
    return S_OK;
}
HRESULT TSynthese::RapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                                int32_t aNbPoints, double aTe) noexcept {
    return SafeCall([&] {
        TClass_Synthese::RapideDepuisAmplitudeEtPhase(aAmplitude, aPhase, aDestination, aNbPoints, aTe);
    });
}
