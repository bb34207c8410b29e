/*
 * Computes the discrete Fourier transform of real samples with FFTW and derives the spectrum kinds
 * from it. EchantillonsSpectre first picks or resamples the points; a TFastFourier then takes a
 * size, weights and transforms the samples, and holds the raw lines that its accessors and Spectre
 * read. Size and window must be set before Transformer, and Transformer must run before Spectre.
 * Plans are shared by the process under a lock, weights through a one-entry cache, and sample
 * arrays are recycled per thread.
 */
#include "processing/fourier/fastfourier.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/noyaux/reechantillonnage.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace {
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& VerrouPlanificateur() {
    static std::mutex verrou;
    return verrou;
}

bool EstPuissanceDeDeux(int n) {
    return n >= 2 && (n & (n - 1)) == 0;
}

// Weights are costly to compute for long records (one cosine or more per sample) and the same
// window and size come back at every refresh of a spectrum: the last ones are kept.
std::shared_ptr<const std::vector<double>> PoidsEnCache(int fenetre, int N) {
    static std::mutex verrou;
    static int fenetreCache = -1, tailleCache = 0;
    static std::shared_ptr<const std::vector<double>> cache;
    std::lock_guard<std::mutex> garde(verrou);
    if (!cache || fenetreCache != fenetre || tailleCache != N) {
        auto poids = std::make_shared<std::vector<double>>(N);
        PoidsFenetre(fenetre, N, poids->data());
        // The entry is replaced, not refilled, so a caller still holding the previous weights
        // through its shared pointer is not disturbed.
        cache = std::move(poids);
        fenetreCache = fenetre;
        tailleCache = N;
    }
    return cache;
}
} // namespace

void PoidsFenetre(int fenetre, int N, double* poids) {
    const double pi = std::numbers::pi;
    if (fenetre == FenetreTriangle) {
        // Weights are multiplied in below, and for an odd N the middle one is not visited and
        // keeps this 1. N = 4 gives 0.5, 1, 1, 0.5.
        std::fill(poids, poids + N, 1.0);
        for (int j = 0; j < N / 2; ++j) {
            const double w = 2.0 * (j + 1) / N;
            poids[j] *= w;
            poids[N - 1 - j] *= w;
        }
        return;
    }
    for (int k = 1; k <= N; ++k) {
        // u is 0 at k = N/2, where the cosine windows peak, and reaches N/2 at the last sample,
        // where Von Hann falls to 0.
        const double u = k - N / 2.0;
        const double a = 2 * pi * u / N;
        double w;
        switch (fenetre) {
        case FenetreVonHann: {
            const double c = std::cos(pi * u / N);
            w = c * c;
            break;
        }
        case FenetreGauss: {
            const double r = 6 * u / N;
            w = std::exp(-0.5 * r * r);
            break;
        }
        case FenetreHamming:
            w = 0.543478261 + 0.456521739 * std::cos(a);
            break;
        case FenetreBlackman:
            w = 0.42659 + 0.49656 * std::cos(a) + 0.076848 * std::cos(2 * a);
            break;
        case FenetreBlackmanHarris:
            w = 0.35875 + 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) + 0.01168 * std::cos(3 * a);
            break;
        case FenetreBlackmanNuttall:
            w = 0.3635819 + 0.4891775 * std::cos(a) + 0.1365995 * std::cos(2 * a) +
                0.0106411 * std::cos(3 * a);
            break;
        case FenetreUtilisateur:
            w = 0;
            break;
        default:
            w = 1;
            break;
        }
        poids[k - 1] = w;
    }
}

int TailleFFT(int n) {
    int N = 2;
    while (N < n) {
        // n = 1000 gives 1024. N can reach 2^30, the largest power of two an int holds; needing
        // more raises an error before the doubling overflows.
        if (N > (1 << 29)) LeveErreurType<ENbPointsTropGrand>();
        N *= 2;
    }
    return N;
}

// One plan per size for the whole process: planning costs more than a transform of a long
// record. Each object transforms its own arrays with it (same alignment, as fftw_alloc gives).
namespace {
struct TPlans {
    std::map<int, fftw_plan> plans;
    ~TPlans() {
        // Plans go first: fftw_cleanup leaves any surviving plan undefined.
        for (auto& [taille, plan] : plans)
            fftw_destroy_plan(plan);
        fftw_cleanup();
    }
};

fftw_plan PlanPourTaille(int N, double* entree, fftw_complex* sortie) {
    static TPlans cache;
    // The lock covers the map as well as the planner, as threads share both.
    std::lock_guard<std::mutex> garde(VerrouPlanificateur());
    auto it = cache.plans.find(N);
    if (it != cache.plans.end()) return it->second;
    // FFTW_ESTIMATE plans without writing to the arrays. They serve to fix the alignment and the
    // out-of-place layout; later transforms pass their own.
    const fftw_plan plan = fftw_plan_dft_r2c_1d(N, entree, sortie, FFTW_ESTIMATE);
    if (plan == nullptr) LeveErreurType<EOperation>();
    cache.plans.emplace(N, plan);
    return plan;
}
} // namespace

// The arrays of the last transform of each thread are kept for the next one: fresh pages of a
// long record cost more to map than the transform itself.
struct TTampons {
    int N = 0;
    double* entree = nullptr;
    fftw_complex* sortie = nullptr;
    void Liberer() {
        fftw_free(entree);
        fftw_free(sortie);
        entree = nullptr;
        sortie = nullptr;
        N = 0;
    }
    void Echanger(TTampons& autre) noexcept {
        std::swap(N, autre.N);
        std::swap(entree, autre.entree);
        std::swap(sortie, autre.sortie);
    }
    TTampons() = default;
    TTampons(const TTampons&) = delete;
    TTampons& operator=(const TTampons&) = delete;
    ~TTampons() { Liberer(); }
};
thread_local TTampons tamponsLibres;

bool AbscissesUniformes(const double* X, int premier, int dernier) {
    if (dernier <= premier) return false;
    const double pas = (X[dernier] - X[premier]) / (dernier - premier);
    if (!(pas > 0) || !std::isfinite(pas)) return false;
    const double tolerance = 1e-6 * pas;
    // The test is a negated <= so that a NaN abscissa, for which comparisons are false, counts as
    // uneven.
    for (int i = premier; i < dernier; ++i)
        if (!(std::fabs(X[i + 1] - X[i] - pas) <= tolerance)) return false;
    return true;
}

int EchantillonsSpectre(int n, const double* X, const double* Y, int debut, int fin, std::vector<double>& x,
                        std::vector<double>& y) {
    if (n < 1) LeveErreurType<ENbPointsInsuffisant>();
    if (debut < 0 || fin < 0) {
        debut = 0;
        fin = n - 1;
    }
    if (debut > n - 1 || fin > n - 1) LeveErreurType<ENumPointIncorrect>();
    // The bounds may come in either order and both are included: 10 and 3 give points 3 to 10, so
    // compte is 8.
    const int premier = std::min(debut, fin), dernier = std::max(debut, fin);
    const int compte = dernier - premier + 1;
    // Equally spaced samples are transformed as they are, whatever their count: resampling them
    // would smear every line.
    if (AbscissesUniformes(X, premier, dernier)) {
        x.assign(X + premier, X + dernier + 1);
        y.assign(Y + premier, Y + dernier + 1);
        return compte;
    }
    const int N = TailleFFT(compte);
    x.resize(N);
    y.resize(N);
    ReechantillonnageLineaire(n, X, Y, fin, debut, y.data(), x.data(), N);
    return N;
}

struct TFastFourier::TPlan {
    TTampons tampons;
    fftw_plan plan = nullptr;
    bool transforme = false;

    explicit TPlan(int N) {
        // The spare arrays are taken only on an exact size match. The swap leaves the spare set
        // empty, so a second live object on this thread allocates its own.
        if (tamponsLibres.N == N) {
            tampons.Echanger(tamponsLibres);
        } else {
            tampons.N = N;
            tampons.entree = fftw_alloc_real(N);
            tampons.sortie = fftw_alloc_complex(N / 2 + 1);
            // If this raises, tampons is already built and its destructor frees whichever array
            // was obtained.
            if (tampons.entree == nullptr || tampons.sortie == nullptr)
                LeveErreurType<EMemoireInsuffisante>();
        }
        plan = PlanPourTaille(N, tampons.entree, tampons.sortie);
    }
    ~TPlan() {
        // Hands the arrays to the thread for the next object, freeing the older spare set. The
        // plan is left alone because the process-wide cache owns it.
        if (tampons.N != 0) {
            tamponsLibres.Liberer();
            tampons.Echanger(tamponsLibres);
        }
    }
};

// Both are defined here because unique_ptr needs the complete TPlan to delete it, and the header
// only declares it.
TFastFourier::TFastFourier() = default;
TFastFourier::~TFastFourier() = default;

void TFastFourier::SetTaille(int N) {
    if (!EstPuissanceDeDeux(N))
        LeveErreurNiveau3(i18n::_("La taille de la transformée de Fourier doit être une puissance de 2"));
    SetNbEchantillons(N);
}

void TFastFourier::SetNbEchantillons(int N) {
    if (N < 2) LeveErreurType<ENbPointsInsuffisant>();
    // The same size keeps the plan, and the last transform stays readable.
    if (N == FTaille) return;
    // FTaille drops to 0 before the allocation, so a failure there leaves an object without a
    // plan, which Transformer refuses.
    FPlan.reset();
    FTaille = 0;
    FPlan = std::make_unique<TPlan>(N);
    FTaille = N;
}

void TFastFourier::Transformer(const double* valeurs) {
    if (!FPlan) LeveErreurType<EOperation>();
    const int N = FTaille;
    double* e = FPlan->tampons.entree;
    if (FFenetre == FenetreAucune || FFenetre > FenetreUtilisateur || FFenetre < 0) {
        // Out of place, FFTW leaves a real input as it is: the caller's samples serve directly when
        // their alignment is the plan's.
        if (fftw_alignment_of(const_cast<double*>(valeurs)) == fftw_alignment_of(e)) {
            fftw_execute_dft_r2c(FPlan->plan, const_cast<double*>(valeurs), FPlan->tampons.sortie);
            FPlan->transforme = true;
            return;
        }
        std::copy(valeurs, valeurs + N, e);
    } else {
        const auto poids = PoidsEnCache(FFenetre, N);
        const double* w = poids->data();
        for (int k = 0; k < N; ++k)
            e[k] = valeurs[k] * w[k];
    }
    fftw_execute_dft_r2c(FPlan->plan, FPlan->tampons.entree, FPlan->tampons.sortie);
    FPlan->transforme = true;
}

// FFTW computes the negative exponent: for real samples the positive one is its conjugate, and
// lines above N/2 are the conjugates of their mirrors.
double TFastFourier::Re(int i) const {
    if (!FPlan || !FPlan->transforme || i < 0 || i >= FTaille) return 0;
    const int j = i <= FTaille / 2 ? i : FTaille - i;
    return FPlan->tampons.sortie[j][0];
}

double TFastFourier::Im(int i) const {
    if (!FPlan || !FPlan->transforme || i < 0 || i >= FTaille) return 0;
    if (i <= FTaille / 2) return -FPlan->tampons.sortie[i][1];
    return FPlan->tampons.sortie[FTaille - i][1];
}

double TFastFourier::Amplitude(int i) const {
    const int N = FTaille;
    if (i == 0) return std::sqrt(Re(0) * Re(0) + Im(0) * Im(0)) / N;
    if (i < 0 || i > N / 2) return 0;
    const double a = Re(i) + Re(N - i), b = Im(i) - Im(N - i);
    return std::sqrt(a * a + b * b) / N;
}

double TFastFourier::SerieSinus(int i) const {
    if (i < 1 || i > FTaille / 2) return 0;
    return (Im(i) - Im(FTaille - i)) / FTaille;
}

double TFastFourier::SerieCosinus(int i) const {
    if (i == 0) return Re(0) / FTaille;
    if (i < 1 || i > FTaille / 2) return 0;
    return (Re(i) + Re(FTaille - i)) / FTaille;
}

double TFastFourier::Argument(int i) const {
    if (i == 0) return 0;
    // The real part comes first: a pure sine has Re = 0 and Im > 0, giving 0, and a pure cosine
    // gives pi/2.
    return std::atan2(Re(i), Im(i));
}

double TFastFourier::Valeur(int typeSpectre, int i) const {
    switch (typeSpectre) {
    case SpectreAmplitude:
        return Amplitude(i);
    case SpectrePuissance: {
        const double m = Amplitude(i);
        return m * m;
    }
    case SpectreArgument:
        return Argument(i);
    case SpectreSerieSinus:
        return SerieSinus(i);
    case SpectreSerieCosinus:
        return SerieCosinus(i);
    case SpectreReel:
        return Re(i);
    case SpectreImaginaire:
        return Im(i);
    default:
        return 0;
    }
}

double TFastFourier::Frequence(int i, double dt) const {
    if (i < 1 || i > FTaille / 2) return 0;
    return i / (dt * FTaille);
}

void TFastFourier::Spectre(int typeSpectre, int niveauValidite, double dt, double* sortieX,
                           double* sortieY) const {
    if (!FPlan || !FPlan->transforme) LeveErreurType<EOperation>();
    const int N = FTaille;
    const int moitie = N / 2;
    const fftw_complex* X = FPlan->tampons.sortie;
    // Only lines 0 .. N/2 carry values: the others are mirrors. For real samples line N - i is the
    // conjugate of line i, so the amplitude sqrt((Re_i + Re_N-i)² + (Im_i - Im_N-i)²)/N is 2·|X_i|/N,
    // the same value to the last bit (doubling is exact); for an even N line N/2 is its own mirror.
    const double d = dt * N;
    const double haut = moitie / d;
    const double parN = 1.0 / N;
    const bool pair = N % 2 == 0;
    const int dernierDouble = pair ? moitie - 1 : moitie;
    // sortieY first receives amplitudes whatever the kind, because the threshold is a share of the
    // largest one.
    double maxi = std::sqrt(X[0][0] * X[0][0] + X[0][1] * X[0][1]) * parN;
    sortieY[0] = maxi;
    for (int i = 1; i <= dernierDouble; ++i) {
        const double re = 2 * X[i][0], im = 2 * X[i][1];
        sortieY[i] = std::sqrt(re * re + im * im) * parN;
    }
    if (pair) sortieY[moitie] = std::fabs(2 * X[moitie][0]) * parN;
    for (int i = 1; i <= moitie; ++i)
        maxi = sortieY[i] > maxi ? sortieY[i] : maxi;
    sortieX[0] = 0;
    for (int i = 1; i < moitie; ++i)
        sortieX[i] = i / d;
    sortieX[moitie] = haut;
    for (int i = moitie + 1; i < N; ++i) {
        sortieY[i] = sortieY[N - i];
        sortieX[i] = i * haut / moitie;
    }

    const double seuil = niveauValidite * maxi / 100;
    if (typeSpectre != SpectreAmplitude || seuil > 0) {
        for (int i = 0; i <= moitie; ++i) {
            // m is the amplitude, read before the slot takes the requested kind; a phase is thus
            // kept or zeroed on its line's amplitude. At 10 % with a peak of 5, lines under 0.5
            // become 0.
            const double m = sortieY[i];
            sortieY[i] = m >= seuil ? (typeSpectre == SpectreAmplitude ? m : Valeur(typeSpectre, i)) : 0;
        }
        // The upper half still holds amplitudes and must be copied again. Valeur would not serve,
        // since the amplitude and the series give 0 above N/2.
        for (int i = moitie + 1; i < N; ++i)
            sortieY[i] = sortieY[N - i];
    }
}

void CalculSpectre(int N, const double* Y, double dt, int typeSpectre, int fenetre, int niveauValidite,
                   double* sortieX, double* sortieY) {
    // fft lives for this call only; its arrays go back to the thread when it is destroyed, so a
    // next call of the same size there reuses them.
    TFastFourier fft;
    fft.SetFenetre(fenetre);
    fft.SetNbEchantillons(N);
    fft.Transformer(Y);
    fft.Spectre(typeSpectre, niveauValidite, dt, sortieX, sortieY);
}
