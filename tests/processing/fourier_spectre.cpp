// Spectrum of a sampled signal on FFTW against a direct transform and the analysis conventions.
#include "processing/fourier/fastfourier.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {
// Direct transform with the positive exponent, in extended precision.
std::vector<std::complex<long double>> TransformeeDirecte(const std::vector<double>& x) {
    // Sums the definition term by term, N² products in all, so that the reference shares nothing
    // with the fast algorithm it judges.
    const size_t N = x.size();
    std::vector<std::complex<long double>> X(N);
    const long double pi = std::numbers::pi_v<long double>;
    for (size_t j = 0; j < N; ++j) {
        std::complex<long double> s = 0;
        for (size_t k = 0; k < N; ++k) {
            // Reducing j·k modulo N leaves the angle unchanged up to whole turns and keeps it
            // below 2π, where cosine and sine lose no precision to a large argument.
            const long double a = 2 * pi * static_cast<long double>((j * k) % N) / N;
            s += static_cast<long double>(x[k]) * std::complex<long double>(std::cos(a), std::sin(a));
        }
        X[j] = s;
    }
    return X;
}

// x weighted by the window, transformed by a TFastFourier sized by `taille`: equal line by line to the
// direct transform, which is given back with its largest modulus.
void CompareADirecte(const std::vector<double>& x, int fenetre,
                     const std::function<void(TFastFourier&)>& taille, TFastFourier& fft,
                     std::vector<std::complex<long double>>& X, long double& maxi) {
    const int N = static_cast<int>(x.size());
    std::vector<double> w(N), xw(N);
    // The reference is weighted with the library's own window function, so this comparison checks
    // the transform and how the window is applied. The weights themselves are checked against
    // outside values in a separate test.
    PoidsFenetre(fenetre, N, w.data());
    for (int k = 0; k < N; ++k)
        xw[k] = x[k] * w[k];
    X = TransformeeDirecte(xw);
    // A tiny floor instead of 0, so that the largest modulus handed back is positive even for a
    // null signal.
    maxi = 1e-300;
    for (const auto& v : X)
        maxi = std::max(maxi, std::abs(v));
    fft.SetFenetre(fenetre);
    // The caller chooses how the size is set: SetTaille accepts powers of two only,
    // SetNbEchantillons other counts as well.
    taille(fft);
    // Receives the raw samples, because the object applies the window itself; passing xw would
    // weight them twice.
    fft.Transformer(x.data());
    for (int j = 0; j < N; ++j) {
        ASSERT_NEAR(fft.Re(j), static_cast<double>(X[j].real()), 1e-12 * static_cast<double>(maxi))
            << "N " << N << " window " << fenetre << " line " << j;
        ASSERT_NEAR(fft.Im(j), static_cast<double>(X[j].imag()), 1e-12 * static_cast<double>(maxi))
            << "N " << N << " window " << fenetre << " line " << j;
    }
}
} // namespace

TEST(FourierSpectre, EgalATransformeeDirecteAvecChaqueFenetre) {
    // A fixed seed gives the same samples on each run, so a failure can be reproduced.
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> loi(-3, 5);
    const auto poidsReference = LignesReference("fenetres_reference.txt");
    for (int N : {2, 8, 64, 1024}) {
        std::vector<double> x(N);
        for (double& v : x)
            v = loi(gen);
        // Number 9 lies past the last window and stands for no weighting.
        for (int fenetre = 0; fenetre <= 9; ++fenetre) {
            TFastFourier fft;
            std::vector<std::complex<long double>> X;
            long double maxi = 0;
            // A failed ASSERT inside the helper only leaves the helper. This wrapper makes the
            // test stop as well, instead of going on to the next window.
            ASSERT_NO_FATAL_FAILURE(CompareADirecte(
                x, fenetre, [N](TFastFourier& f) { f.SetTaille(N); }, fft, X, maxi));
        }
    }
}

TEST(FourierSpectre, PoidsDesFenetresPourHuitPoints) {
    // Reference: the window formulas evaluated by NumPy (data/reference_numerique.py).
    const auto lignes = LignesReference("fenetres_reference.txt");
    // One line for each window from 0 to 8, in the order of their numbers, since the number is
    // used as the index.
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
    // The last two kinds are the raw transform, not scaled by 2/N. With the positive exponent,
    // 2·sin(θ + 0.5) sums to N·sin(0.5) + i·N·cos(0.5); the opposite exponent would make the
    // imaginary part negative.
    const Cas cas[] = {{SpectreAmplitude, 2},
                       {SpectrePuissance, 4},
                       {SpectreArgument, 0.5},
                       {SpectreSerieSinus, 2 * std::cos(0.5)},
                       {SpectreSerieCosinus, 2 * std::sin(0.5)},
                       {SpectreReel, N * std::sin(0.5)},
                       {SpectreImaginaire, N * std::cos(0.5)}};
    for (const auto& c : cas) {
        CalculSpectre(N, y.data(), 1e-3, c.type, FenetreAucune, 0, sx.data(), sy.data());
        // The tolerance grows with the expected value, because the raw kinds reach about 900 here
        // while the others stay below 5.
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
    // An unknown kind fills the ordinates with zeros instead of failing.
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
            // Compared exactly: a line under the level is set to 0, not merely left small, so even
            // rounding residue disappears.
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
    // The size is rounded up to the next power of two, with a minimum of 2: 1024 stays, 1025
    // becomes 2048, and 0 gives 2.
    const std::pair<int, int> cas[] = {{0, 2},       {1, 2},       {2, 2},      {3, 4},
                                       {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& [n, N] : cas)
        EXPECT_EQ(TailleFFT(n), N) << n;
    TFastFourier fft;
    // 1 is refused although it is 2 to the power 0, in line with the minimum size of 2.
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
    // Unequally spaced abscissas: 1000 points are resampled to 1024, from the first abscissa to the
    // last.
    for (int i = 0; i < 1000; ++i) {
        // The sine makes the steps uneven but moves them by less than 0.2, so the abscissas still
        // rise.
        X[i] = 0.5 * i + 0.2 * std::sin(i);
        // The ordinate is proportional to the abscissa, so a resampled point can be checked at any
        // position, even between two original points.
        Y[i] = 6 * X[i];
    }
    EXPECT_EQ(EchantillonsSpectre(1000, X.data(), Y.data(), -1, -1, x, y), 1024);
    ASSERT_EQ(x.size(), 1024u);
    EXPECT_EQ(x[0], 0);
    EXPECT_DOUBLE_EQ(x[1023], X[999]);
    // 1024 samples have 1023 intervals, since both end points are included.
    EXPECT_NEAR(x[1] - x[0], X[999] / 1023, 1e-12);
    EXPECT_NEAR(y[512], 6 * x[512], 1e-9);
    // A range of 300 points: 512 samples over that range only.
    EXPECT_EQ(EchantillonsSpectre(1000, X.data(), Y.data(), 100, 399, x, y), 512);
    EXPECT_EQ(x[0], X[100]);
    EXPECT_DOUBLE_EQ(x[511], X[399]);
    // Equally spaced abscissas: the points themselves, whatever their count.
    X.resize(1024);
    Y.resize(1024);
    for (int i = 0; i < 1024; ++i) {
        X[i] = 0.5 * i;
        Y[i] = 3 * i;
    }
    // Takes one point off the straight line. Any interpolation around it would alter y and fail
    // the exact comparison below.
    Y[7] = -1;
    EXPECT_EQ(EchantillonsSpectre(1024, X.data(), Y.data(), -1, -1, x, y), 1024);
    EXPECT_EQ(y, Y);
    // A 700-point selection of a 1024-point curve is its own 700 samples, not the whole curve.
    EXPECT_EQ(EchantillonsSpectre(1024, X.data(), Y.data(), 0, 699, x, y), 700);
    EXPECT_EQ(x, std::vector<double>(X.begin(), X.begin() + 700));
    EXPECT_EQ(y, std::vector<double>(Y.begin(), Y.begin() + 700));
    EXPECT_EQ(MessageLeve([&] { EchantillonsSpectre(1024, X.data(), Y.data(), 0, 2000, x, y); }),
              "Numéro de point incorrect");
}

// Which abscissas are taken as they are: a step held to 1e-6 of itself, rising; anything else is
// resampled to a power of two.
TEST(FourierSpectre, AbscissesUniformesOuReechantillonnees) {
    struct Cas {
        const char* nom;
        std::function<double(int)> x;
        int debut, fin, attendu;
    };
    // The curve has 980 points, so 980 means taken as they are and 1024 means resampled. Near 1e4
    // a double is rounded to about 2e-12, or 2e-9 of a 1 ms step, well inside the tolerance of
    // 1e-6. The range from 900 to 100 counts 801 points, both ends included.
    const Cas cas[] = {
        {"1 ms steps", [](int i) { return i * 1e-3; }, -1, -1, 980},
        {"rounding of a long record", [](int i) { return 1e4 + i * 1e-3; }, -1, -1, 980},
        {"jitter 1e-9 of the step", [](int i) { return i + 1e-9 * (i % 3); }, -1, -1, 980},
        {"a range, given either way", [](int i) { return i * 0.25; }, 900, 100, 801},
        {"jitter 1e-3 of the step", [](int i) { return i + 1e-3 * (i % 2); }, -1, -1, 1024},
        {"one step twice as long", [](int i) { return i < 500 ? i : i + 1.0; }, -1, -1, 1024},
        {"falling abscissas", [](int i) { return -i * 1e-3; }, -1, -1, 1024},
        {"equal abscissas", [](int) { return 2.0; }, -1, -1, 1024},
        {"a single point", [](int i) { return i * 1e-3; }, 5, 5, 2},
    };
    for (const Cas& c : cas) {
        std::vector<double> X(980), Y(980), x, y;
        for (int i = 0; i < 980; ++i) {
            X[i] = c.x(i);
            Y[i] = std::sin(i * 0.1);
        }
        EXPECT_EQ(EchantillonsSpectre(980, X.data(), Y.data(), c.debut, c.fin, x, y), c.attendu) << c.nom;
        EXPECT_EQ(x.size(), static_cast<size_t>(c.attendu)) << c.nom;
        // Resampled cases are left out, as their samples need not match original points.
        if (c.attendu != 1024 && c.attendu != 2) {
            // A negative start means the first point, and reversed bounds start at the smaller
            // one: for 900 and 100, the samples run from point 100 to point 100 + 801 - 1 = 900.
            const int premier = c.debut < 0 ? 0 : std::min(c.debut, c.fin);
            EXPECT_EQ(x.front(), X[premier]) << c.nom;
            EXPECT_EQ(y.back(), Y[premier + c.attendu - 1]) << c.nom;
        }
    }
}

// Sizes other than powers of two, odd or even, against the direct transform.
TEST(FourierSpectre, TailleQuelconqueEgaleATransformeeDirecte) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> loi(-3, 5);
    // Odd, prime and composite sizes, so that nothing depends on N being divisible by 2.
    for (int N : {2, 3, 7, 12, 100, 243, 999}) {
        std::vector<double> x(N);
        for (double& v : x)
            v = loi(gen);
        for (int fenetre : {FenetreAucune, FenetreTriangle, FenetreVonHann, FenetreBlackmanHarris}) {
            // The direct transform is slow: the longest size once, without window.
            if (N > 300 && fenetre != FenetreAucune) continue;
            TFastFourier fft;
            std::vector<std::complex<long double>> X;
            long double maxi = 0;
            ASSERT_NO_FATAL_FAILURE(CompareADirecte(
                x, fenetre, [N](TFastFourier& f) { f.SetNbEchantillons(N); }, fft, X, maxi));
            // The amplitude spectrum: 2|X_j|/N up to the middle (|X_0|/N, and |X_N/2|·2/N for an even
            // N as before), mirrored above.
            std::vector<double> sx(N), sy(N);
            // Reads the transform that CompareADirecte left in fft, without computing it again.
            // That is why the object is created here and passed to the helper.
            fft.Spectre(SpectreAmplitude, 0, 1e-3, sx.data(), sy.data());
            for (int j = 0; j <= N / 2; ++j) {
                const double attendu =
                    static_cast<double>(std::abs(X[j])) * (j == 0 ? 1 : 2) / N;
                ASSERT_NEAR(sy[j], attendu, 1e-12 * static_cast<double>(maxi)) << "N " << N << " line " << j;
                ASSERT_NEAR(sx[j], j / (1e-3 * N), 1e-9) << "N " << N << " line " << j;
                if (j > 0) ASSERT_EQ(sy[N - j], sy[j]) << "N " << N << " mirror of line " << j;
            }
        }
    }
    TFastFourier fft;
    // At least 2 samples are needed; 1 is refused along with 0 and negative counts.
    for (int N : {0, 1, -4})
        EXPECT_EQ(MessageLeve([&] { fft.SetNbEchantillons(N); }), "Pas assez de points") << N;
}
