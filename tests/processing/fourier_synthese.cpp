// Synthesis of a signal from spectrum lines, and analysis followed by synthesis.
#include "processing/fourier/fastfourier.h"
#include "processing/fourier/synthese.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {
using std::numbers::pi;
}

// With f = 50 and t = k·1e-4 the angle 2π·f·t is πk/100, so point 50 falls on a quarter period,
// where the sine is 1.
TEST(FourierSynthese, DepuisSerieUneRaie) {
    // 50 Hz, S = 1, C = 0, 100 points every 0.1 ms: half a period of a unit sine.
    const double f[] = {50}, S[] = {1}, C[] = {0};
    // The -1 fill makes the check on t[0] meaningful: a first abscissa left unwritten would not
    // read 0.
    std::vector<double> t(100, -1), y(100);
    AbscissesSynthese(100, 1e-4, t.data());
    EXPECT_EQ(t[0], 0);
    EXPECT_NEAR(t[99], 99e-4, 1e-15);
    SyntheseSerie(1, f, S, 1, C, 100, t.data(), y.data());
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR(y[k], std::sin(pi * k / 100), 1e-12);
    EXPECT_NEAR(y[50], 1, 1e-15);
}

TEST(FourierSynthese, DepuisAmplitudeEtPhase) {
    std::vector<double> t = {0, 0.1, 0.25, 7}, y(4);
    const double f0[] = {0}, A0[] = {2}, phi0[] = {123};
    // At frequency 0 the amplitude counts as a constant and its phase of 123 is ignored, hence the
    // exact comparison with 2.
    SyntheseAmplitudePhase(1, f0, A0, 1, phi0, 4, t.data(), y.data());
    for (double v : y)
        EXPECT_EQ(v, 2); // the mean, nothing else
    // Phase in radians: sin(2π·f·t + φ).
    const double f[] = {0, 1, 3}, A[] = {0.5, 2, 1}, phi[] = {0, 0.5, -1};
    SyntheseAmplitudePhase(3, f, A, 3, phi, 4, t.data(), y.data());
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(y[k], 0.5 + 2 * std::sin(2 * pi * t[k] + 0.5) + std::sin(6 * pi * t[k] - 1), 1e-12);
    // A shorter phase curve: lines without a phase are left out, nothing read past it.
    SyntheseAmplitudePhase(3, f, A, 2, phi, 4, t.data(), y.data());
    // With two phases for three lines, the 3 Hz line drops out, leaving the mean 0.5 and the 1 Hz
    // line.
    EXPECT_NEAR(y[1], 0.5 + 2 * std::sin(2 * pi * 0.1 + 0.5), 1e-12);
    // aTe = 0 leaves the abscissas as they are.
    AbscissesSynthese(4, 0, t.data());
    EXPECT_EQ(t[3], 7);
}

// Long sums on evenly spaced abscissas (as every synthesis of the program writes them) against the
// sums term by term, for both forms, with many lines, empty ones among them; uneven abscissas; a NaN
// line.
TEST(FourierSynthese, LongsSignauxContreLaSommeDirecte) {
    const int n = 5000, lignes = 300;
    std::vector<double> f(lignes), A(lignes), phi(lignes), C(lignes);
    for (int j = 0; j < lignes; ++j) {
        // Lines stand 10 Hz apart, from 0 to 2990 Hz.
        f[static_cast<size_t>(j)] = 10.0 * j;
        // A is zero on multiples of 3 and C on multiples of 4, so a line is empty in both only on
        // multiples of 12; the others test a sine or cosine part alone, or both.
        A[static_cast<size_t>(j)] = j % 3 == 0 ? 0 : 1.0 / (1 + j % 17);
        phi[static_cast<size_t>(j)] = 0.37 * (j % 9) - 1;
        C[static_cast<size_t>(j)] = j % 4 == 0 ? 0 : 0.5 / (1 + j % 5);
    }
    // t0 shifts the start and te is the step. A start of 12.5 s gives angles above 200,000 rad at
    // the highest lines, where accumulated phase error would show.
    struct Cas {
        double t0, te;
        bool regulier;
    } cas[] = {{0, 1e-4, true}, {12.5, 3e-5, true}, {0, 1e-4, false}};
    for (const Cas& k : cas) {
        std::vector<double> t(n), y(n), z(n);
        AbscissesSynthese(n, k.te, t.data());
        // The uneven case delays points by up to 6 thousandths of a step, 6e-7 s. At 2990 Hz that
        // is about 0.011 rad, far above the 1e-9 tolerance, so treating these abscissas as even
        // would fail.
        for (int i = 0; i < n; ++i) t[static_cast<size_t>(i)] += k.t0 + (k.regulier ? 0 : 1e-3 * (i % 7) * k.te);
        SyntheseAmplitudePhase(lignes, f.data(), A.data(), lignes, phi.data(), n, t.data(), y.data());
        SyntheseSerie(lignes, f.data(), A.data(), lignes, C.data(), n, t.data(), z.data());
        double ecartY = 0, ecartZ = 0;
        for (int i = 0; i < n; ++i) {
            double sy = A[0], sz = 0;
            for (int j = 0; j < lignes; ++j) {
                const double a = 2 * pi * f[static_cast<size_t>(j)] * t[static_cast<size_t>(i)];
                if (j > 0) sy += A[static_cast<size_t>(j)] * std::sin(a + phi[static_cast<size_t>(j)]);
                sz += A[static_cast<size_t>(j)] * std::sin(a) + C[static_cast<size_t>(j)] * std::cos(a);
            }
            ecartY = std::max(ecartY, std::abs(y[static_cast<size_t>(i)] - sy));
            ecartZ = std::max(ecartZ, std::abs(z[static_cast<size_t>(i)] - sz));
        }
        EXPECT_LT(ecartY, 1e-9) << k.t0 << " " << k.regulier;
        EXPECT_LT(ecartZ, 1e-9) << k.t0 << " " << k.regulier;
    }
    // A NaN amplitude spreads over the whole signal as in the sum, however many lines are empty.
    std::vector<double> t(1000), y(1000), fn(lignes), An(lignes, 0.0), pn(lignes, 0.0);
    AbscissesSynthese(1000, 1e-3, t.data());
    for (int j = 0; j < lignes; ++j) fn[static_cast<size_t>(j)] = 10.0 * j;
    An[0] = 1;
    // The only other non-zero line is the mean, so a shortcut for empty lines must not take NaN
    // for zero.
    An[1] = NAN;
    SyntheseAmplitudePhase(lignes, fn.data(), An.data(), lignes, pn.data(), 1000, t.data(), y.data());
    for (double v : y) EXPECT_TRUE(std::isnan(v));
}

TEST(FourierSynthese, RapideEnDegres) {
    // 8 lines, A1 = 1, φ1 = 90°: Y[k] = cos(2πk/8).
    const double A[8] = {0, 1}, phi[8] = {0, 90};
    std::vector<double> y(8);
    // Phases here are in degrees, unlike the radians of SyntheseAmplitudePhase, and the angle is φ
    // − 2πjk/n, with the index term subtracted.
    SyntheseRapideAmplitudePhase(8, 8, A, phi, 8, y.data());
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(y[k], std::cos(2 * pi * k / 8), 1e-12) << k;
    // General lines against the sum Y[k] = Σ A_j·sin(φ_j·π/180 − 2πjk/n); longer destinations repeat.
    const int n = 32;
    std::vector<double> a(n), p(n), z(40);
    for (int j = 0; j < n; ++j) {
        a[j] = 0.1 * ((j * 7) % 11);
        // Phases run from -40° to 363°, covering negative angles and more than a full turn.
        p[j] = 13.0 * j - 40;
    }
    // The sum has period n in k, so z[32] to z[39] must equal z[0] to z[7].
    SyntheseRapideAmplitudePhase(n, n, a.data(), p.data(), 40, z.data());
    for (int k = 0; k < 40; ++k) {
        double s = 0;
        for (int j = 0; j < n; ++j)
            s += a[j] * std::sin(p[j] * pi / 180 - 2 * pi * j * k / n);
        EXPECT_NEAR(z[k], s, 1e-10) << k;
    }
}

TEST(FourierSynthese, RapideTailleRefusee) {
    const double A[20] = {0, 1}, phi[20] = {};
    double y[20];
    // 2 is a power of 2 below the minimum, while 12 and 20 lie in the range without being powers
    // of 2.
    for (int n : {2, 12, 20})
        EXPECT_EQ(MessageLeve([&] { SyntheseRapideAmplitudePhase(n, n, A, phi, n, y); }),
                  "Le nombre de raies doit être une puissance de 2 comprise entre 4 et 16384")
            << n;
    std::vector<double> re(32768, 1), im(32768, 0);
    // 32768 is a power of 2 but above the limit. A transform of all ones would leave 0 at index 1,
    // so re[1] still being 1 shows the refusal came before any change.
    EXPECT_FALSE(TransformeeRadix2(32768, re.data(), im.data(), false));
    EXPECT_EQ(re[1], 1);
    EXPECT_TRUE(TransformeeRadix2(16384, re.data(), im.data(), false));
}

TEST(FourierSynthese, Radix2ContreTransformeeDirecte) {
    for (int n : {4, 8, 64, 256}) {
        std::vector<double> re(n), im(n);
        for (int k = 0; k < n; ++k) {
            re[k] = std::sin(0.3 * k) + 0.1 * k;
            im[k] = std::cos(1.7 * k);
        }
        for (bool inverse : {false, true}) {
            // The transform works in place, so it gets copies; re and im must stay intact for the
            // direct sum and the second direction.
            std::vector<double> r = re, i = im;
            ASSERT_TRUE(TransformeeRadix2(n, r.data(), i.data(), inverse));
            const double signe = inverse ? 1 : -1;
            for (int j = 0; j < n; ++j) {
                // Reducing j·k modulo n keeps each angle under one turn without changing the term,
                // which limits rounding in the reference.
                std::complex<double> s = 0;
                for (int k = 0; k < n; ++k)
                    s += std::complex<double>(re[k], im[k]) *
                         std::polar(1.0, signe * 2 * pi * ((j * k) % n) / n);
                // Both directions carry the factor 1/√n, so a forward then an inverse transform
                // restores the input without further scaling.
                s /= std::sqrt(static_cast<double>(n));
                EXPECT_NEAR(r[j], s.real(), 1e-10) << n << " " << j;
                EXPECT_NEAR(i[j], s.imag(), 1e-10) << n << " " << j;
            }
        }
    }
}

TEST(FourierSynthese, AnalysePuisSyntheseRestituentLeSignal) {
    // A periodic signal sampled over exactly one period.
    const int N = 256;
    const double dt = 1.0 / N;
    std::vector<double> t(N), y(N);
    for (int k = 0; k < N; ++k) {
        t[k] = k * dt;
        y[k] = 1.2 + 2 * std::sin(2 * pi * 5 * t[k] + 0.3) + 0.5 * std::sin(2 * pi * 12 * t[k] - 1) +
               0.25 * std::cos(2 * pi * 40 * t[k]);
    }
    const int L = N / 2; // lines 0 .. N/2 - 1
    std::vector<double> fx(N), amp(N), arg(N), sin_(N), cos_(N);
    CalculSpectre(N, y.data(), dt, SpectreAmplitude, FenetreAucune, 0, fx.data(), amp.data());
    CalculSpectre(N, y.data(), dt, SpectreArgument, FenetreAucune, 0, fx.data(), arg.data());
    CalculSpectre(N, y.data(), dt, SpectreSerieSinus, FenetreAucune, 0, fx.data(), sin_.data());
    CalculSpectre(N, y.data(), dt, SpectreSerieCosinus, FenetreAucune, 0, fx.data(), cos_.data());
    std::vector<double> r1(N), r2(N);
    // The argument must follow the sine convention in radians: the 40 Hz cosine, for example, has
    // to come back as a sine with phase π/2.
    SyntheseAmplitudePhase(L, fx.data(), amp.data(), L, arg.data(), N, t.data(), r1.data());
    SyntheseSerie(L, fx.data(), sin_.data(), L, cos_.data(), N, t.data(), r2.data());
    for (int k = 0; k < N; ++k) {
        EXPECT_NEAR(r1[k], y[k], 1e-9) << k;
        EXPECT_NEAR(r2[k], y[k], 1e-9) << k;
    }
}
