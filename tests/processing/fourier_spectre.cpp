// Spectrum of a sampled signal on FFTW against a direct transform and the analysis conventions.
#include "processing/fourier/fastfourier.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {
// Direct transform with the positive exponent, in extended precision.
std::vector<std::complex<long double>> TransformeeDirecte(const std::vector<double>& x) {
    const size_t N = x.size();
    std::vector<std::complex<long double>> X(N);
    const long double pi = std::numbers::pi_v<long double>;
    for (size_t j = 0; j < N; ++j) {
        std::complex<long double> s = 0;
        for (size_t k = 0; k < N; ++k) {
            const long double a = 2 * pi * static_cast<long double>((j * k) % N) / N;
            s += static_cast<long double>(x[k]) * std::complex<long double>(std::cos(a), std::sin(a));
        }
        X[j] = s;
    }
    return X;
}
} // namespace

TEST(FourierSpectre, EgalATransformeeDirecteAvecChaqueFenetre) {
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> loi(-3, 5);
    const auto poidsReference = LignesReference("fenetres_reference.txt");
    for (int N : {2, 8, 64, 1024}) {
        std::vector<double> x(N);
        for (double& v : x)
            v = loi(gen);
        for (int fenetre = 0; fenetre <= 9; ++fenetre) {
            std::vector<double> w(N);
            PoidsFenetre(fenetre, N, w.data());
            std::vector<double> xw(N);
            for (int k = 0; k < N; ++k)
                xw[k] = x[k] * w[k];
            const auto X = TransformeeDirecte(xw);
            long double maxi = 1e-300;
            for (const auto& v : X)
                maxi = std::max(maxi, std::abs(v));
            TFastFourier fft;
            fft.SetFenetre(fenetre);
            fft.SetTaille(N);
            fft.Transformer(x.data());
            for (int j = 0; j < N; ++j) {
                ASSERT_NEAR(fft.Re(j), static_cast<double>(X[j].real()), 1e-12 * static_cast<double>(maxi))
                    << "N " << N << " window " << fenetre << " line " << j;
                ASSERT_NEAR(fft.Im(j), static_cast<double>(X[j].imag()), 1e-12 * static_cast<double>(maxi))
                    << "N " << N << " window " << fenetre << " line " << j;
            }
        }
    }
}

TEST(FourierSpectre, PoidsDesFenetresPourHuitPoints) {
    // Reference: the window formulas evaluated by NumPy (data/reference_numerique.py).
    const auto lignes = LignesReference("fenetres_reference.txt");
    ASSERT_EQ(lignes.size(), 9u);
    for (int fenetre = 0; fenetre <= 8; ++fenetre) {
        const auto attendu = Nombres(lignes[fenetre]);
        double w[8];
        PoidsFenetre(fenetre, 8, w);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(w[k], attendu[k], 1e-15) << "window " << fenetre << " k " << k;
    }
    double w[8];
    PoidsFenetre(9, 8, w); // above 8: no weighting
    for (double v : w)
        EXPECT_EQ(v, 1);
}

TEST(FourierSpectre, SinusEchantillonne) {
    // 2·sin(2π·31.25·t + 0.5) every 1 ms over 1024 points: line 32.
    const int N = 1024;
    std::vector<double> y(N), sx(N), sy(N);
    for (int k = 0; k < N; ++k)
        y[k] = 2 * std::sin(2 * std::numbers::pi * 31.25 * k * 1e-3 + 0.5);
    struct Cas {
        int type;
        double attendu;
    };
    const Cas cas[] = {{SpectreAmplitude, 2},
                       {SpectrePuissance, 4},
                       {SpectreArgument, 0.5},
                       {SpectreSerieSinus, 2 * std::cos(0.5)},
                       {SpectreSerieCosinus, 2 * std::sin(0.5)},
                       {SpectreReel, N * std::sin(0.5)},
                       {SpectreImaginaire, N * std::cos(0.5)}};
    for (const auto& c : cas) {
        CalculSpectre(N, y.data(), 1e-3, c.type, FenetreAucune, 0, sx.data(), sy.data());
        EXPECT_NEAR(sy[32], c.attendu, 1e-9 * std::max(1.0, std::fabs(c.attendu))) << "kind " << c.type;
        EXPECT_NEAR(sy[N - 32], sy[32], 1e-15) << "mirror, kind " << c.type;
    }
    CalculSpectre(N, y.data(), 1e-3, SpectreAmplitude, FenetreAucune, 0, sx.data(), sy.data());
    for (int i = 0; i < N; ++i) {
        if (i != 32 && i != N - 32) {
            EXPECT_NEAR(sy[i], 0, 1e-12) << i;
        }
    }
    EXPECT_EQ(sx[0], 0);
    EXPECT_DOUBLE_EQ(sx[32], 31.25);
    EXPECT_DOUBLE_EQ(sx[512], 500);
    EXPECT_DOUBLE_EQ(sx[513], 513 * 500.0 / 512);
    EXPECT_DOUBLE_EQ(sx[1023], 1023 * 500.0 / 512);
    CalculSpectre(N, y.data(), 1e-3, 99, FenetreAucune, 0, sx.data(), sy.data());
    for (double v : sy)
        EXPECT_EQ(v, 0);
}

TEST(FourierSpectre, NiveauDeValidite) {
    const int N = 256;
    std::vector<double> y(N), sx(N), sy(N);
    for (int k = 0; k < N; ++k)
        y[k] = 1 + 3 * std::sin(2 * std::numbers::pi * 10 * k / N) +
               1.5 * std::cos(2 * std::numbers::pi * 20 * k / N);
    CalculSpectre(N, y.data(), 1.0 / N, SpectreAmplitude, FenetreAucune, 100, sx.data(), sy.data());
    for (int i = 0; i <= N / 2; ++i) {
        if (i == 10) {
            EXPECT_NEAR(sy[i], 3, 1e-12);
        } else {
            EXPECT_EQ(sy[i], 0) << i;
        }
    }
    CalculSpectre(N, y.data(), 1.0 / N, SpectreSerieCosinus, FenetreAucune, 40, sx.data(), sy.data());
    EXPECT_EQ(sy[0], 0); // amplitude 1 < 40 % of 3
    EXPECT_NEAR(sy[20], 1.5, 1e-12);
    CalculSpectre(N, y.data(), 1.0 / N, SpectreSerieCosinus, FenetreAucune, 0, sx.data(), sy.data());
    EXPECT_NEAR(sy[0], 1, 1e-12);
}

TEST(FourierSpectre, TaillesEnPuissancesDeDeux) {
    const std::pair<int, int> cas[] = {{0, 2},       {1, 2},       {2, 2},      {3, 4},
                                       {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& [n, N] : cas)
        EXPECT_EQ(TailleFFT(n), N) << n;
    TFastFourier fft;
    for (int N : {0, 1, 3, 1000, -4})
        EXPECT_EQ(MessageLeve([&] { fft.SetTaille(N); }),
                  "La taille de la transformée de Fourier doit être une puissance de 2")
            << N;
}

TEST(FourierSpectre, FenetreUtilisateurAnnuleTout) {
    const int N = 16;
    std::vector<double> y(N, 1.0), sx(N), sy(N);
    CalculSpectre(N, y.data(), 1, SpectreAmplitude, FenetreUtilisateur, 0, sx.data(), sy.data());
    for (double v : sy)
        EXPECT_EQ(v, 0);
    CalculSpectre(N, y.data(), 1, SpectreAmplitude, FenetreVonHann, 0, sx.data(), sy.data());
    EXPECT_NEAR(sy[0], 0.5, 1e-12); // mean of cos² weights
}

TEST(FourierSpectre, EchantillonsDuSpectre) {
    std::vector<double> X(1000), Y(1000), x, y;
    for (int i = 0; i < 1000; ++i) {
        X[i] = 0.5 * i;
        Y[i] = 3 * i;
    }
    // 1000 points are resampled to 1024, from the first abscissa to the last.
    EXPECT_EQ(EchantillonsSpectre(1000, X.data(), Y.data(), -1, -1, x, y), 1024);
    ASSERT_EQ(x.size(), 1024u);
    EXPECT_EQ(x[0], 0);
    EXPECT_DOUBLE_EQ(x[1023], 499.5);
    EXPECT_NEAR(y[512], 6 * x[512], 1e-9);
    // A range of 300 points: 512 samples over that range only.
    EXPECT_EQ(EchantillonsSpectre(1000, X.data(), Y.data(), 100, 399, x, y), 512);
    EXPECT_EQ(x[0], 50);
    EXPECT_DOUBLE_EQ(x[511], 199.5);
    // A whole curve of exactly 1024 points stays as it is.
    X.resize(1024);
    Y.resize(1024);
    for (int i = 1000; i < 1024; ++i) {
        X[i] = 0.5 * i;
        Y[i] = 3 * i;
    }
    Y[7] = -1;
    EXPECT_EQ(EchantillonsSpectre(1024, X.data(), Y.data(), -1, -1, x, y), 1024);
    EXPECT_EQ(y, Y);
    // A 700-point selection of a 1024-point curve is its own 1024 samples, not the whole curve.
    EXPECT_EQ(EchantillonsSpectre(1024, X.data(), Y.data(), 0, 699, x, y), 1024);
    EXPECT_DOUBLE_EQ(x[1023], 349.5);
    EXPECT_EQ(MessageLeve([&] { EchantillonsSpectre(1024, X.data(), Y.data(), 0, 2000, x, y); }),
              "Numéro de point incorrect");
}
