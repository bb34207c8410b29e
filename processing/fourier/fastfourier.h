// Forward Fourier transform of a real sampled signal, with weighting windows and the spectrum kinds
// of the Fourier analysis.
//
// Convention: X_j = sum_k x_k·exp(+2πi·jk/N), not normalised, so that for x = A·sin(2πft + φ) the
// argument of line f is φ and the sine and cosine series give A·cos φ and A·sin φ.
#pragma once

#include <memory>
#include <vector>

// Weighting windows.
enum : int {
    FenetreAucune = 0,
    FenetreTriangle = 1,
    FenetreVonHann = 2,
    FenetreGauss = 3,
    FenetreHamming = 4,
    FenetreBlackman = 5,
    FenetreBlackmanHarris = 6,
    FenetreBlackmanNuttall = 7,
    // User weights, which nothing sets: every sample becomes 0.
    FenetreUtilisateur = 8,
};

// Spectrum kinds.
enum : int {
    SpectreAmplitude = 0,
    SpectrePuissance = 1,
    SpectreArgument = 2,
    SpectreSerieSinus = 3,
    SpectreSerieCosinus = 4,
    SpectreReel = 5,
    SpectreImaginaire = 6,
};

// The weights of a window for N samples (a kind above 8, or negative, weighs nothing).
void PoidsFenetre(int fenetre, int N, double* poids);

// Smallest 2^k with k >= 1 and 2^k >= n.
int TailleFFT(int n);

// True when the abscissas premier .. dernier (at least two) rise by one step, to 1e-6 of it.
bool AbscissesUniformes(const double* X, int premier, int dernier);

// The samples a spectrum works on: points debut .. fin of the n points (a bound of -1: the whole
// curve). Equally spaced abscissas are taken as they are, in rising order (N = their count);
// others are resampled by linear interpolation onto N = TailleFFT(number of points of the range)
// equally spaced abscissas. x and y are resized to N. Returns N.
int EchantillonsSpectre(int n, const double* X, const double* Y, int debut, int fin, std::vector<double>& x,
                        std::vector<double>& y);

class TFastFourier {
public:
    TFastFourier();
    ~TFastFourier();
    TFastFourier(const TFastFourier&) = delete;
    TFastFourier& operator=(const TFastFourier&) = delete;

    void SetFenetre(int fenetre) { FFenetre = fenetre; }
    int Fenetre() const { return FFenetre; }
    // N must be a power of two, at least 2.
    void SetTaille(int N);
    // Any N from 2.
    void SetNbEchantillons(int N);
    int Taille() const { return FTaille; }

    // Weights and transforms N real samples (imaginary parts 0).
    void Transformer(const double* valeurs);

    // Raw line i (0 .. N-1) of the last transform.
    double Re(int i) const;
    double Im(int i) const;
    // Amplitude of harmonic i: 0 above N/2.
    double Amplitude(int i) const;
    double SerieSinus(int i) const;
    double SerieCosinus(int i) const;
    // Phase of line i in radians, 0 for line 0.
    double Argument(int i) const;
    // Value of line i for a spectrum kind (0 for an unknown kind).
    double Valeur(int typeSpectre, int i) const;
    // Frequency of line i for a sample time dt: i/(dt·N) up to N/2, 0 above.
    double Frequence(int i, double dt) const;
    // The spectrum of the last transform, as CalculSpectre describes it.
    void Spectre(int typeSpectre, int niveauValidite, double dt, double* sortieX, double* sortieY) const;

private:
    struct TPlan;
    int FFenetre = FenetreAucune;
    int FTaille = 0;
    std::unique_ptr<TPlan> FPlan;
};

// Spectrum of N equally spaced samples (N >= 2) taken dt apart: N lines in sortieX
// (frequencies) and sortieY (values of the kind, 0 for lines whose amplitude is below
// niveauValidite % of the largest one), the upper half mirroring the lower one.
void CalculSpectre(int N, const double* Y, double dt, int typeSpectre, int fenetre, int niveauValidite,
                   double* sortieX, double* sortieY);
