// The spectrum, synthesis and filter services on document curves, as the windows call them.
#include "../chemins_construction.h"
#include "processing/filtres/calculfiltre.h"
#include "processing/filtres/filtretempsreel.h"
#include "processing/fourier/fft.h"
#include "processing/fourier/synthese.h"
#include "shared/traitement.h"
#include "tests/processing/courbes_document.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
using std::numbers::pi;

// Checks the spectrum, synthesis and filter services through their COM interfaces, on signals
// whose result can be computed by hand. A test builds a source curve, has a service write into a
// destination curve or a text, then reads the points back and compares them. The fixture holds one
// transform and one synthesis object, and its helpers make a sampled sine and take a spectrum over
// a manual selection. The filter tests further down use a fixture of their own, where the
// coefficient text from the design service feeds the sample-by-sample filter. The last test loads
// the built library and obtains the same services from its root object.
class ServicesFourier : public DocumentCourbes {
public:
    ComPtr<IFFT> fft = TExceptionCOM::Create<TFFT>();
    ComPtr<ISynthese> synthese = TExceptionCOM::Create<TSynthese>();

    // Samples moyenne + A·sin(2πft + phi) at t = 0, te, 2te and so on, with phi in radians. The
    // sine fits whole periods, and so falls on one line of the spectrum, when f·n·te is an
    // integer.
    ComPtr<ICourbe2D> Sinus(int n, double te, double A, double f, double phi, double moyenne = 0) {
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = i * te;
            y[i] = moyenne + A * std::sin(2 * pi * f * x[i] + phi);
        }
        return Courbe(x, y);
    }
    // Spectrum of a kind over points debut .. fin (manual selection).
    ComPtr<ICourbe2D> Spectre(const ComPtr<ICourbe2D>& s, int type, int debut = -1, int fin = -1, int niveau = 0) {
        // The bounds are passed by address, so Execute works on this function's own copies and the
        // caller's values stay as they were. With -1 for both, the whole curve is analysed. The
        // fifth argument is 0 for the manual selection; the tests of the automatic one pass 1 and
        // call Execute themselves.
        auto d = Vide();
        double delta = -1, total = -1;
        OleCheck(fft->Execute(s.Get(), d.Get(), type, 0, 0, &debut, &fin, niveau, &delta, &total));
        return d;
    }
};

TEST_F(ServicesFourier, SpectreDUnSinusEchantillonne) {
    // 2·sin(2π·31.25·t + 0.5), 1 ms, 1024 points: line 32.
    auto s = Sinus(1024, 0.001, 2, 31.25, 0.5);
    struct Cas {
        int type;
        double attendu;
    };
    // The sine splits into 2·cos(0.5)·sin(ωt) + 2·sin(0.5)·cos(ωt), which gives the expected
    // values of kinds 3 and 4. Kind 0 is the amplitude 2, kind 1 its square 4, and kind 2 the
    // phase 0.5 in radians. The 1024 samples last 1.024 s, and 31.25 · 1.024 = 32 whole periods.
    const Cas cas[] = {{0, 2}, {1, 4}, {2, 0.5}, {3, 2 * std::cos(0.5)}, {4, 2 * std::sin(0.5)}};
    for (const auto& c : cas) {
        auto d = Spectre(s, c.type);
        const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
        ASSERT_EQ(Y.size(), 1024u);
        EXPECT_NEAR(Y[32], c.attendu, 1e-9) << c.type;
        EXPECT_NEAR(Y[1024 - 32], c.attendu, 1e-9) << "mirror " << c.type;
        if (c.type == 0) {
            // Only the amplitude can be checked on the empty lines: the phase of a line that holds
            // nothing but rounding error is arbitrary.
            for (int i = 0; i <= 512; ++i) {
                if (i != 32) {
                    EXPECT_NEAR(Y[i], 0, 1e-9) << i;
                }
            }
        }
        EXPECT_DOUBLE_EQ(X[32], 31.25);
        EXPECT_DOUBLE_EQ(X[512], 500);
        EXPECT_DOUBLE_EQ(X[1023], 1023 * 500.0 / 512);
        // Resolution of the ordinate: its largest value / 100.
        double lsb = 0;
        OleCheck(Variable(d, false)->Get_LSB(&lsb));
        EXPECT_NEAR(lsb, *std::max_element(Y.begin(), Y.end()) / 100, 1e-12);
    }
}

TEST_F(ServicesFourier, SelectionEnEchantillonsPropres) {
    // Equally spaced points are taken as they are; a single point has two equal samples.
    auto s = Sinus(1500, 0.001, 1, 50, 0);
    // Both bounds are included, so 10 to 1033 makes 1024 points. Bounds in reverse order (999, 0)
    // select the same range as 0 to 999, and no count is rounded to a power of two.
    const std::pair<std::pair<int, int>, size_t> cas[] = {
        {{0, 999}, 1000}, {{0, 1023}, 1024}, {{10, 1033}, 1024}, {{7, 7}, 2}, {{999, 0}, 1000}, {{-1, -1}, 1500}};
    for (const auto& [bornes, N] : cas)
        EXPECT_EQ(Y(Spectre(s, 0, bornes.first, bornes.second)).size(), N) << bornes.first << " " << bornes.second;
    // A bound past the curve is refused; the destination is left alone.
    auto d = Courbe({1, 2}, {3, 4});
    // The curve has points 0 to 1499, so 1500 is the first index out of range.
    int debut = 0, fin = 1500;
    double delta = 0, total = 0;
    EXPECT_NE(Echec(fft->Execute(s.Get(), d.Get(), 0, 0, 0, &debut, &fin, 0, &delta, &total)), "");
    EXPECT_EQ(Y(d), (std::vector<double>{3, 4}));
    EXPECT_EQ(Echec(fft->Execute(nullptr, d.Get(), 0, 0, 0, &debut, &fin, 0, &delta, &total)),
              "Pas de courbe à traiter");
}

// 2 V sines sampled at 1 kHz on a line of the record, 1000 points (1 s) and 980: each reads its
// amplitude on its own line, with nothing beside it. Sampled twice as fast and resampled from
// unequal abscissas, the same sine is still analysed over 2^k points.
TEST_F(ServicesFourier, SinusSurUneRaieAmplitudeExacte) {
    for (const int n : {1000, 980}) {
        // Over 980 points the lines are 1000/980 Hz apart, yet these frequencies still fit whole
        // periods: 50 Hz makes 49 of them and 400 Hz makes 392. That is why no neighbouring line
        // picks anything up.
        for (const double f : {50.0, 100.0, 200.0, 300.0, 400.0}) {
            auto d = Spectre(Sinus(n, 0.001, 2, f, 0.3), 0);
            const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
            ASSERT_EQ(Y.size(), static_cast<size_t>(n)) << n << " points, " << f << " Hz";
            const size_t raie = static_cast<size_t>(std::lround(f * n / 1000));
            EXPECT_NEAR(X[raie], f, 1e-9 * f) << n << " points";
            EXPECT_NEAR(Y[raie], 2, 2e-3) << n << " points, " << f << " Hz";
            EXPECT_NEAR(Y[n - raie], Y[raie], 1e-12) << n << " points, " << f << " Hz";
            // The loop starts at 0 to include the mean and stops at n/2, because the lines above
            // mirror those below and would show the sine a second time.
            for (size_t i = 0; i <= static_cast<size_t>(n / 2); ++i)
                if (i != raie) ASSERT_LT(Y[i], 1e-9) << n << " points, " << f << " Hz, line " << i;
        }
    }
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        // Odd samples come 0.2 ms late, so the steps alternate between 1.2 and 0.8 ms. The last
        // point is left in place and the record still ends at 0.999 s. The ordinate below is
        // computed at the shifted abscissa, so it is still a true 50 Hz sine.
        x[i] = i * 1e-3 + (i % 2 ? 2e-4 : 0) * (i > 0 && i < 999);
        y[i] = 2 * std::sin(2 * pi * 50 * x[i]);
    }
    const auto r = DocumentCourbes::Y(Spectre(Courbe(x, y), 0));
    EXPECT_EQ(r.size(), 1024u);
}

// A ±1 square wave of 50 Hz, 200 samples a period over 5 periods: its odd harmonics at 4/(kπ),
// its even ones and its mean nought.
TEST_F(ServicesFourier, HarmoniquesDUnCarre) {
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        x[i] = i * 1e-4;
        // The sign follows the integer index and not the time, so rounding cannot move an edge.
        // Each period has exactly 100 samples at 1 and 100 at -1, which makes the mean and the
        // even harmonics cancel.
        y[i] = i % 200 < 100 ? 1 : -1;
    }
    auto d = Spectre(Courbe(x, y), 0);
    const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 1000u);
    EXPECT_LT(Y[0], 1e-12);
    for (int k = 1; k <= 13; ++k) {
        const size_t raie = static_cast<size_t>(5 * k);
        EXPECT_NEAR(X[raie], 50.0 * k, 1e-9 * k) << k;
        if (k % 2) {
            // The tolerance of 1 % covers the sampling: 200 samples a period give 0.02/sin(kπ/200)
            // instead of 4/(kπ). The gap grows with k and reaches about 0.7 % at k = 13.
            EXPECT_NEAR(Y[raie], 4 / (k * pi), 0.01 * 4 / (k * pi)) << "harmonic " << k;
        } else {
            EXPECT_LT(Y[raie], 1e-12) << "harmonic " << k;
        }
    }
}

TEST_F(ServicesFourier, NiveauDeValiditeGardeLaPlusGrandeRaie) {
    // Lines 8 (amplitude 3) and 20 (amplitude 1) of 256 points.
    std::vector<double> x(256), y(256);
    for (int i = 0; i < 256; ++i) {
        x[i] = i;
        y[i] = 3 * std::sin(2 * pi * 8 * i / 256) + std::cos(2 * pi * 20 * i / 256);
    }
    auto s = Courbe(x, y);
    const auto Y = DocumentCourbes::Y(Spectre(s, 0, -1, -1, 100));
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(Y[i], (i == 8 || i == 248) ? 3 : 0, 1e-9) << i;
}

TEST_F(ServicesFourier, SelectionAutomatiqueSurLesPeriodesEntieres) {
    // 10.3 periods of 50 Hz: the whole periods are kept, so the line stands alone without a window.
    auto s = Sinus(2060, 0.0001, 1.5, 50, 0.3, 0.5);
    // The curve already carries a start of selection before the call. Afterwards the bounds handed
    // back must agree with the selection read from the curve.
    OleCheck(s->Set_DebutSelection(3));
    auto d = Vide();
    // None of these starting values is a plausible result, so the checks below show that Execute
    // wrote its four outputs.
    int debut = -7, fin = -7;
    double delta = -1, total = -1;
    OleCheck(fft->Execute(s.Get(), d.Get(), 0, 0, 1, &debut, &fin, 0, &delta, &total));
    int32_t sd = 0, sf = 0;
    OleCheck(s->Get_DebutSelection(&sd));
    OleCheck(s->Get_FinSelection(&sf));
    EXPECT_EQ(debut, sd);
    EXPECT_EQ(fin, sf);
    EXPECT_EQ(delta, 0);
    // Whole periods: 10 of them, 0.2 s.
    EXPECT_NEAR(total, 0.2, 2e-4);
    const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_GE(Y.size(), 2000u);
    const size_t raie = 10;
    EXPECT_NEAR(X[raie], 50, 0.1);
    EXPECT_NEAR(Y[raie], 1.5, 0.02);
    EXPECT_NEAR(Y[0], 0.5, 0.01);
    EXPECT_LT(Y[raie + 3], 0.02);
}

// The automatic selection of equally spaced samples keeps the samples of the whole periods as they
// are: every line equals a plain transform of those samples, line k at k/(N·Te). On a line of the
// block a sine reads its amplitude with nothing beside it.
TEST_F(ServicesFourier, SelectionAutomatiqueSansReechantillonnage) {
    struct Cas {
        const char* nom;
        int n;
        double te, f;
        // Takes the sample's index and its time. The sines use the time; the square waves use the
        // index, so that their edges fall on exact samples.
        std::function<double(int, double)> y;
        // Number of samples the selection must keep, which is the whole periods rounded to a
        // sample. At 45.3 Hz and 1 ms, 45 periods last 993.4 ms, hence 993. The square wave with
        // 1030 samples keeps 51 periods of 20, hence 1020.
        int bloc;
        // The fundamental's line and amplitude when it falls on a line of the block (0: it does not).
        int raie;
        // Zero skips the sine checks at the end of the loop, even where raie is set, as for the
        // square waves.
        double amplitude;
    };
    auto sinus = [](double A, double f, double phi, double moyenne) {
        // The parameters are captured by copy because the returned function outlives this call;
        // references to them would dangle.
        return [=](int, double t) { return moyenne + A * std::sin(2 * pi * f * t + phi); };
    };
    std::vector<Cas> cas = {
        {"2 sin(2π·50t) + 0.5, 1000 samples of 1 ms", 1000, 1e-3, 50, sinus(2, 50, 0, 0.5), 1000, 50, 2},
        {"62.5 Hz, 1024 samples of 1 ms", 1024, 1e-3, 62.5, sinus(3, 62.5, 0.7, 0), 1024, 64, 3},
        {"45.3 Hz off the lines, 1 ms: 993 samples", 1000, 1e-3, 45.3, sinus(2, 45.3, 0.2, 0), 993, 0, 0},
        {"47.3 Hz off the lines, 6 ms: 997 samples", 1000, 6e-3, 47.3, sinus(2, 47.3, 0.2, 0), 997, 0, 0},
        {"square wave of 50 Hz, 1 ms", 1000, 1e-3, 50, [](int i, double) { return i % 20 < 10 ? 1.0 : -1.0; },
         1000, 50, 0},
        {"square wave of 50 Hz and half a period more", 1030, 1e-3, 50,
         [](int i, double) { return i % 20 < 10 ? 1.0 : -1.0; }, 1020, 51, 0},
    };
    for (const int teMs : {1, 2, 4, 6, 8})
        for (const double phi : {0.0, 1.1, 2.5})
            cas.push_back({"5 V, 50 Hz, 1000 samples", 1000, teMs * 1e-3, 50, sinus(5, 50, phi, 0), 1000,
                           50 * teMs, 5});
    for (const Cas& c : cas) {
        std::vector<double> x(static_cast<size_t>(c.n)), y(x.size());
        for (int i = 0; i < c.n; ++i) {
            x[i] = i * c.te;
            y[i] = c.y(i, x[i]);
        }
        auto d = Vide();
        int debut = 0, fin = 0;
        double delta = -1, total = -1;
        OleCheck(fft->Execute(Courbe(x, y).Get(), d.Get(), 0, 0, 1, &debut, &fin, 0, &delta, &total));
        const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
        const std::string nom = std::string(c.nom) + ", Te " + std::to_string(c.te);
        ASSERT_EQ(Y.size(), static_cast<size_t>(c.bloc)) << nom;
        // The duration counts N steps and not N - 1: 1000 samples of 1 ms make 1 s. With the
        // shorter count the line spacing 1/(N·Te) would not match.
        EXPECT_NEAR(total, c.bloc * c.te, 1e-9) << nom;
        // Plain transform of the block's samples.
        const int N = c.bloc;
        // One turn of cosine and sine in N steps. The transform below takes k·i modulo N as its
        // index: with N = 1000, k = 3 and i = 400, 1200 becomes 200, the same angle.
        std::vector<double> cosinus(static_cast<size_t>(N)), sinus_(cosinus.size());
        for (int m = 0; m < N; ++m) {
            cosinus[m] = std::cos(2 * pi * m / N);
            sinus_[m] = std::sin(2 * pi * m / N);
        }
        double plusGrande = 0;
        std::vector<double> attendu(static_cast<size_t>(N / 2 + 1));
        for (int k = 0; k <= N / 2; ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < N; ++i) {
                const int m = static_cast<int>((static_cast<long>(k) * i) % N);
                re += y[i] * cosinus[m];
                im += y[i] * sinus_[m];
            }
            // A sine's modulus is shared between line k and its mirror N - k, so it is doubled;
            // the mean has no mirror and is counted once. Only the modulus is used, so the sign
            // given to the sine sum does not matter.
            attendu[k] = std::sqrt(re * re + im * im) * (k == 0 || 2 * k == N ? 1 : 2) / N;
            plusGrande = std::max(plusGrande, attendu[k]);
        }
        for (int k = 0; k <= N / 2; ++k) {
            // The tolerance follows the largest line, since rounding error in a transform scales
            // with the whole signal and not with the line being read.
            ASSERT_NEAR(Y[k], attendu[k], 1e-9 * plusGrande) << nom << ", line " << k;
            ASSERT_NEAR(X[k], k / (N * c.te), 1e-9 * X[1]) << nom << ", line " << k;
        }
        // Away from a line of the block, or for a square wave, other lines legitimately hold
        // something, so the checks for a lone line stop here.
        if (c.amplitude == 0) continue;
        EXPECT_NEAR(X[c.raie], c.f, 1e-9 * c.f) << nom;
        EXPECT_NEAR(Y[c.raie], c.amplitude, 1e-3 * c.amplitude) << nom;
        for (int k = 1; k <= N / 2; ++k) {
            if (k != c.raie) {
                ASSERT_LT(Y[k], 1e-3 * c.amplitude) << nom << ", line " << k;
            }
        }
    }
}

// Unequally spaced abscissas keep the resampling of the whole periods: 49 periods of 50 Hz (to the
// last abscissa but one) onto 980 even samples.
TEST_F(ServicesFourier, SelectionAutomatiqueAbscissesInegales) {
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        // Steps alternate between 1.2 and 0.8 ms, far from equal, which forces the resampling. The
        // last sample is not shifted.
        x[i] = i * 1e-3 + (i % 2 && i < 999 ? 2e-4 : 0);
        y[i] = 2 * std::sin(2 * pi * 50 * x[i]);
    }
    auto d = Vide();
    int debut = 0, fin = 0;
    double delta = -1, total = -1;
    OleCheck(fft->Execute(Courbe(x, y).Get(), d.Get(), 0, 0, 1, &debut, &fin, 0, &delta, &total));
    const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 980u);
    EXPECT_NEAR(total, 0.98, 2e-3);
    EXPECT_NEAR(X[49], 50, 0.1);
    EXPECT_NEAR(Y[49], 2, 0.04);
}

TEST_F(ServicesFourier, SyntheseSurDesCourbes) {
    // One line at 50 Hz, S = 1: half a period in 100 points of 0.1 ms.
    auto sinus = Courbe({50}, {1}), cosinus = Courbe({50}, {0});
    auto d = Vide();
    // 100 steps of 0.1 ms cover 10 ms of a 20 ms period, so the angle 2π·50·k·0.0001 reduces to
    // πk/100.
    OleCheck(synthese->NonRapideDepuisSerie(sinus.Get(), cosinus.Get(), d.Get(), 100, 0.0001));
    auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 100u);
    for (int k = 0; k < 100; ++k) {
        EXPECT_NEAR(X[k], k * 0.0001, 1e-15);
        EXPECT_NEAR(Y[k], std::sin(pi * k / 100), 1e-12);
    }
    // A0 = 2 and no other line: a constant; aTe = 0 leaves the abscissas.
    auto a = Courbe({0}, {2}), p = Courbe({0}, {0});
    auto e = Courbe({5, 6, 7}, {0, 0, 0});
    OleCheck(synthese->NonRapideDepuisAmplitudeEtPhase(a.Get(), p.Get(), e.Get(), 3, 0));
    EXPECT_EQ(DocumentCourbes::X(e), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(DocumentCourbes::Y(e), (std::vector<double>{2, 2, 2}));
    // Fast form: 8 lines, A1 = 1 at 90°: cos(2πk/8); 12 points continue the period.
    auto a8 = Courbe(Suite(8, 0, 1), {0, 1, 0, 0, 0, 0, 0, 0}), p8 = Courbe(Suite(8, 0, 1), {0, 90, 0, 0, 0, 0, 0, 0});
    OleCheck(synthese->RapideDepuisAmplitudeEtPhase(a8.Get(), p8.Get(), d.Get(), 12, 1));
    Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 12u);
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(Y[k], std::cos(2 * pi * k / 8), 1e-12) << k;
    // The fast series form does nothing.
    OleCheck(synthese->RapideDepuisSerie(a8.Get(), p8.Get(), e.Get(), 50, 1));
    EXPECT_EQ(DocumentCourbes::Y(e).size(), 3u);
}

TEST_F(ServicesFourier, SyntheseImpossibleSignalee) {
    // The destination starts with two known points, so that a refused synthesis can be seen to
    // have left it untouched.
    auto d = Courbe({1, 2}, {3, 4});
    auto a6 = Courbe(Suite(6, 0, 1), std::vector<double>(6, 1)), p6 = Courbe(Suite(6, 0, 1), std::vector<double>(6, 0));
    EXPECT_EQ(Echec(synthese->RapideDepuisAmplitudeEtPhase(a6.Get(), p6.Get(), d.Get(), 6, 1)),
              "Le nombre de raies doit être une puissance de 2 comprise entre 4 et 16384");
    EXPECT_EQ(Y(d), (std::vector<double>{3, 4}));
    EXPECT_NE(Echec(synthese->NonRapideDepuisSerie(a6.Get(), p6.Get(), d.Get(), -1, 1)), "");
    EXPECT_EQ(Echec(synthese->NonRapideDepuisSerie(a6.Get(), p6.Get(), nullptr, 10, 1)), "Pas de courbe à traiter");
}

TEST_F(ServicesFourier, AnalysePuisSyntheseRestituentLeSignal) {
    // A periodic signal of whole periods: mean, two harmonics with phases.
    const int n = 512;
    const double te = 0.002;
    std::vector<double> x(n), y(n);
    auto signal = [&](double t) {
        return 1.25 + 2 * std::sin(2 * pi * 3.90625 * t + 0.7) + 0.5 * std::sin(2 * pi * 5 * 3.90625 * t - 1.1);
    };
    for (int i = 0; i < n; ++i) {
        x[i] = i * te;
        y[i] = signal(x[i]);
    }
    auto s = Courbe(x, y);
    auto amplitude = Spectre(s, 0), phase = Spectre(s, 2);
    // The windows pass the lines up to half the sampling frequency.
    OleCheck(amplitude->SupprimerPoints(n / 2, n / 2));
    OleCheck(phase->SupprimerPoints(n / 2, n / 2));
    auto d = Vide();
    // Three times the points at a third of the step cover the same duration, so two points in
    // three fall between the original samples and are compared with the formula itself.
    OleCheck(synthese->NonRapideDepuisAmplitudeEtPhase(amplitude.Get(), phase.Get(), d.Get(), 3 * n, te / 3));
    const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    for (int k = 0; k < 3 * n; ++k)
        ASSERT_NEAR(Y[k], signal(X[k]), 1e-9) << k;
    // The series form gives the same signal.
    auto sinus = Spectre(s, 3), cosinus = Spectre(s, 4);
    OleCheck(sinus->SupprimerPoints(n / 2, n / 2));
    OleCheck(cosinus->SupprimerPoints(n / 2, n / 2));
    OleCheck(synthese->NonRapideDepuisSerie(sinus.Get(), cosinus.Get(), d.Get(), n, te));
    const auto Z = DocumentCourbes::Y(d);
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(Z[k], y[k], 1e-9) << k;
}

// The three filter services side by side. The design service returns the coefficients as text, the
// real-time filter takes that text and runs one sample at a time, and the post-acquisition filter
// designs and applies a filter to a whole curve in one call.
class ServicesFiltres : public DocumentCourbes {
public:
    ComPtr<ICalculFiltre> calcul = TExceptionCOM::Create<TCalculFiltre>();
    ComPtr<IFiltreTempsReel> temps = TExceptionCOM::Create<TFiltreTempsReel>();
    ComPtr<IFiltrePostAcquisition> post = TExceptionCOM::Create<TFiltrePostAcquisition>();
};

TEST_F(ServicesFiltres, ConceptionParLesReglages) {
    OleCheck(calcul->Set_TypeDeFenetre(2));
    OleCheck(calcul->Set_TypeDeFiltre(3));
    OleCheck(calcul->Set_Fe(1000));
    OleCheck(calcul->Set_Fc(100));
    OleCheck(calcul->Set_LargeurBande(30));
    // Type 3 limits the order to 3. The call to CalculEx with 5 must give the same text as these
    // settings, so the limit applies on that path too.
    OleCheck(calcul->Set_Ordre(5));
    int32_t famille = -1, type = -1, ordre = -1;
    double fe = 0, fc = 0, largeur = 0;
    OleCheck(calcul->Get_TypeDeFenetre(&famille));
    OleCheck(calcul->Get_TypeDeFiltre(&type));
    OleCheck(calcul->Get_Ordre(&ordre));
    OleCheck(calcul->Get_Fe(&fe));
    OleCheck(calcul->Get_Fc(&fc));
    OleCheck(calcul->Get_LargeurBande(&largeur));
    EXPECT_EQ(famille, 2);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(ordre, 3); // band-stop: at most 3
    EXPECT_EQ(fe, 1000);
    EXPECT_EQ(fc, 100);
    EXPECT_EQ(largeur, 30);
    std::string texte, texteEx;
    OleCheck(calcul->Calcul(&texte));
    OleCheck(calcul->CalculEx(2, 3, 1000, 100, 30, 5, &texteEx));
    EXPECT_EQ(texte, texteEx);
    // The class behind the service, called without COM, must give the same text, so the wrapper
    // adds nothing of its own.
    TClass_CalculFiltre direct;
    EXPECT_EQ(texte, direct.CalculEx(2, 3, 1000, 100, 30, 5));
    // The order also has a lower limit: 0 is raised to 1.
    OleCheck(calcul->Set_Ordre(0));
    OleCheck(calcul->Get_Ordre(&ordre));
    EXPECT_EQ(ordre, 1);
    // A filter that cannot be designed is an error, not a text of unusable values.
    std::string rien = "avant";
    // The cut-off of 600 is above half of 1000. The text prepared before the call must come back
    // unchanged.
    EXPECT_EQ(Echec(calcul->CalculEx(0, 1, 1000, 600, 0, 2, &rien)),
              "La fréquence de coupure doit être comprise entre 0 et la moitié de la fréquence d'échantillonnage");
    EXPECT_EQ(rien, "avant");
    std::string neutre;
    OleCheck(calcul->CoeefAucunFiltre(&neutre));
    EXPECT_EQ(neutre, TClass_CalculFiltre::CoeefAucunFiltre());
}

TEST_F(ServicesFiltres, FiltreEchantillonParEchantillon) {
    // The separator between values is a single character but takes two bytes in UTF-8. The
    // property is read back with carriage returns in its place.
    const std::string sep = "\xC2\xA4";
    double y = -1;
    // A new filter gives 0; the empty text is the filter that changes nothing.
    OleCheck(temps->FiltrePointAcquis(4, &y));
    EXPECT_EQ(y, 0);
    OleCheck(temps->Set_ProprieteDuFiltre(""));
    OleCheck(temps->FiltrePointAcquis(4.5, &y));
    EXPECT_EQ(y, 4.5);
    // First-order low-pass a0 = a1 = 0.5, b1 = 0: a step gives 0.5 then 1.
    OleCheck(temps->Set_ProprieteDuFiltre("0,5" + sep + "1" + sep + "0.5" + sep + "0" + sep));
    std::string propriete;
    OleCheck(temps->Get_ProprieteDuFiltre(&propriete));
    EXPECT_EQ(propriete, "0,5\r1\r0.5\r0\r");
    // Clears the past samples so that the step starts from rest: 0.5·1 + 0.5·0 = 0.5, then 0.5·1 +
    // 0.5·1 = 1.
    OleCheck(temps->Reset());
    OleCheck(temps->FiltrePointAcquis(1, &y));
    EXPECT_EQ(y, 0.5);
    OleCheck(temps->FiltrePointAcquis(1, &y));
    EXPECT_EQ(y, 1);
    // Settled on a constant: that constant comes out at once.
    OleCheck(temps->InitSurConstante(3));
    OleCheck(temps->FiltrePointAcquis(3, &y));
    EXPECT_EQ(y, 3);
    // A text with an odd number of values is refused and the filter keeps its coefficients.
    EXPECT_NE(Echec(temps->Set_ProprieteDuFiltre("1" + sep + "1" + sep + "0,5" + sep)), "");
    OleCheck(temps->Get_ProprieteDuFiltre(&propriete));
    EXPECT_EQ(propriete, "0,5\r1\r0.5\r0\r");
}

TEST_F(ServicesFiltres, CourbeEntiereEgaleAuFiltreEchantillonParEchantillon) {
    // The two lengths fall on either side of the limit of 60 used for the settling below.
    for (int n : {10, 1000}) {
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = 0.25 * i;
            y[i] = 2 + std::sin(0.2 * x[i]) + 0.3 * std::sin(4.5 * x[i]);
        }
        auto s = Courbe(x, y), d = Vide();
        OleCheck(post->FiltrerCourbe(s.Get(), d.Get(), 0.3, 0, 0, 1, 4));
        std::string texte;
        // Both sides must use the same design. The curve service gets no sampling frequency and
        // has to take it from the abscissas: a step of 0.25 gives the 4 passed here.
        OleCheck(calcul->CalculEx(0, 1, 4, 0.3, 0, 4, &texte));
        OleCheck(temps->Set_ProprieteDuFiltre(texte));
        OleCheck(temps->Reset());
        double sortie = 0;
        // Feeds the first sample min(n, 60) + 1 times, so 11 times for 10 points and 61 for 1000,
        // to reach the state from which the curve service starts. From rest, the first outputs
        // would climb from near 0 instead of starting around 2.
        for (int i = 0; i < std::min(n, 60) + 1; ++i)
            OleCheck(temps->FiltrePointAcquis(y[0], &sortie));
        const auto Xd = X(d), Yd = Y(d);
        ASSERT_EQ(Yd.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            OleCheck(temps->FiltrePointAcquis(y[i], &sortie));
            EXPECT_EQ(Xd[i], x[i]);
            EXPECT_NEAR(Yd[i], sortie, 1e-12) << n << " " << i;
        }
    }
    // One point: nothing happens. A design that cannot be done leaves the destination alone.
    auto un = Courbe({1}, {2}), d = Courbe({0, 1}, {5, 6});
    OleCheck(post->FiltrerCourbe(un.Get(), d.Get(), 0.3, 0, 0, 1, 2));
    EXPECT_EQ(Y(d), (std::vector<double>{5, 6}));
    auto s = Courbe({0, 1, 2}, {1, 2, 3});
    // Steps of 1 give a sampling frequency of 1, so the cut-off of 0.7 is above the limit of 0.5.
    EXPECT_NE(Echec(post->FiltrerCourbe(s.Get(), d.Get(), 0.7, 0, 0, 1, 2)), "");
    EXPECT_EQ(Y(d), (std::vector<double>{5, 6}));
    std::string liste;
    OleCheck(post->ListeTypeDeFiltre(&liste));
    // Each name ends with a carriage return, the last one included.
    EXPECT_EQ(liste, "Passe haut\rPasse bas\rPasse bande\rrejecteur\r");
    OleCheck(post->ListeTypeDeFenetre(&liste));
    EXPECT_EQ(liste, "Butterworth\rBessel\rTchebycheff\r");
    // Names are numbered from 0, so 1 is the second of the list. A number past the end, as below,
    // gives an empty name and no error.
    OleCheck(post->NomTypeDeFenetre(1, &liste));
    EXPECT_EQ(liste, "Bessel");
    OleCheck(post->NomTypeDeFiltre(9, &liste));
    EXPECT_EQ(liste, "");
}

TEST(ServicesRacine, LaRacineDonneLesServicesDeFourierEtDeFiltrage) {
    // RTLD_NOW resolves the library's functions at loading, so an undefined one makes this call
    // fail here and not at some later use.
    void* h = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto creer = reinterpret_cast<TFct_CreateTraitement>(dlsym(h, "Fct_Create"));
    ASSERT_NE(creer, nullptr);
    IUnknown* brut = nullptr;
    creer(&brut);
    {
        // Attach takes over the reference handed out without adding another. The inner block
        // matters: its pointers release their objects at the closing brace, while the library's
        // code is still loaded. After dlclose, those releases would jump into unmapped memory.
        ComPtr<ITraitement> racine = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(racine);
        IFFT* f = nullptr;
        ISynthese* s = nullptr;
        ICalculFiltre* c = nullptr;
        IFiltreTempsReel* t = nullptr;
        IFiltrePostAcquisition* p = nullptr;
        OleCheck(racine->CoFFT(&f));
        OleCheck(racine->CoSynthese(&s));
        OleCheck(racine->CoCalculFiltre(&c));
        OleCheck(racine->CoFiltreTempsReel(&t));
        OleCheck(racine->CoFiltrePostAcquisition(&p));
        auto fft = ComPtr<IFFT>::Attach(f);
        auto synthese = ComPtr<ISynthese>::Attach(s);
        auto calcul = ComPtr<ICalculFiltre>::Attach(c);
        auto temps = ComPtr<IFiltreTempsReel>::Attach(t);
        auto post = ComPtr<IFiltrePostAcquisition>::Attach(p);
        ASSERT_TRUE(fft && synthese && calcul && temps && post);
        EXPECT_TRUE(fft.As<IFFT>() && synthese.As<ISynthese>() && calcul.As<ICalculFiltre>() &&
                    temps.As<IFiltreTempsReel>() && post.As<IFiltrePostAcquisition>());
        std::string texte;
        // A cut-off at a quarter of the sampling frequency gives the first-order low-pass a0 = a1
        // = 0.5, b1 = 0, so a first sample of 2 comes out as exactly 1.
        OleCheck(calcul->CalculEx(0, 1, 1000, 250, 0, 1, &texte));
        OleCheck(temps->Set_ProprieteDuFiltre(texte));
        double y = 0;
        OleCheck(temps->FiltrePointAcquis(2, &y));
        EXPECT_EQ(y, 1);
        OleCheck(racine->CleanBeforeNil());
    }
    dlclose(h);
}

} // namespace
