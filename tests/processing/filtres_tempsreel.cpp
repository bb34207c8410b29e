// Sample-by-sample filtering and whole-signal filtering.
#include "processing/filtres/calculfiltre.h"
#include "processing/filtres/filtretempsreel.h"
#include "processing/noyaux/reechantillonnage.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
const std::string kSep = "\xC2\xA4";

// Puts the separator after every value, the last one included, as the texts of CalculEx do.
std::string Texte(std::vector<std::string> valeurs) {
    std::string t;
    for (const auto& v : valeurs)
        t += v + kSep;
    return t;
}

// Amplitude of the steady response to a sine of frequency f.
double Gain(int famille, int type, double fe, double fc, double largeur, int ordre, double f) {
    // Long enough for the transient to die out in the first half: at 1000 Hz each half lasts 10 s,
    // or 50 periods of the 5 Hz sine.
    const int n = 20000;
    std::vector<double> x(n), y(n), sx(n), sy(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i / fe;
        y[i] = std::sin(2 * std::numbers::pi * f * x[i]);
    }
    FiltrerTableau(n, x.data(), y.data(), fc, largeur, famille, type, ordre, sx.data(), sy.data());
    // Projection on sine and cosine over the second half (a whole number of periods for the tests).
    double s = 0, c = 0;
    // Projecting on both sine and cosine makes the measure independent of the phase shift that the
    // filter adds.
    for (int i = n / 2; i < n; ++i) {
        s += sy[i] * std::sin(2 * std::numbers::pi * f * x[i]);
        c += sy[i] * std::cos(2 * std::numbers::pi * f * x[i]);
    }
    // Over M = n/2 samples a sine of amplitude A projects to A·M/2 in all, so 2·hypot/M gives A
    // back.
    return 2 * std::hypot(s, c) / (n / 2);
}
} // namespace

TEST(FiltresTempsReel, FiltreNeutre) {
    TClass_FiltreTempsReel filtre;
    EXPECT_EQ(filtre.FiltrePointAcquis(5), 0); // no coefficients yet
    filtre.Set_ProprieteDuFiltre(TClass_CalculFiltre::CoeefAucunFiltre());
    for (double v : {1.0, -3.5, 1e9})
        EXPECT_EQ(filtre.FiltrePointAcquis(v), v);
    TClass_FiltreTempsReel vide;
    vide.Set_ProprieteDuFiltre("");
    EXPECT_EQ(vide.FiltrePointAcquis(2.5), 2.5);
    // The text read back separates its values with a carriage return, not with the separator used
    // for writing.
    EXPECT_EQ(vide.Get_ProprieteDuFiltre().substr(0, 4), "1\r1\r");
    EXPECT_EQ(vide.OrdreNumerateur(), 1);
    EXPECT_EQ(vide.OrdreDenominateur(), 1);
}

TEST(FiltresTempsReel, PasseBasDuPremierOrdreEtInitialisation) {
    TClass_FiltreTempsReel filtre;
    // The pairs are A0, B0, A1, B1, so the output is half the current sample plus half the
    // previous one: 0, 1, 1 gives 0, 0.5, 1.
    filtre.Set_ProprieteDuFiltre(Texte({"0.5", "1", "0.5", "0"}));
    filtre.Reset();
    EXPECT_EQ(filtre.FiltrePointAcquis(0), 0);
    EXPECT_EQ(filtre.FiltrePointAcquis(1), 0.5);
    EXPECT_EQ(filtre.FiltrePointAcquis(1), 1);
    // Unity-gain low-pass started on a constant answers the constant at once.
    TClass_CalculFiltre calcul;
    TClass_FiltreTempsReel lp;
    lp.Set_ProprieteDuFiltre(calcul.CalculEx(FiltreButterworth, FiltrePasseBas, 1000, 20, 0, 4));
    // The filter's memory is set as if 3 had been applied for a long time; from a zero memory the
    // first output would be far below 3.
    lp.InitSurConstante(3);
    EXPECT_NEAR(lp.FiltrePointAcquis(3), 3, 1e-12);
}

TEST(FiltresTempsReel, LectureDesValeurs) {
    // Comma and point are both accepted as decimal separator, whatever the current setting, and
    // surrounding spaces are ignored.
    const std::pair<const char*, double> cas[] = {{"1,5", 1.5},       {"1.5", 1.5}, {"-2E-3", -0.002},
                                                  {"+4", 4},          {" 7 ", 7},   {"INF", INFINITY},
                                                  {"-INF", -INFINITY}};
    for (const auto& [texte, v] : cas)
        EXPECT_EQ(ValeurCoefficient(texte), v) << texte;
    // NaN is the answer for any unreadable text, and isnan is needed because NaN never equals
    // itself.
    for (const char* texte : {"NAN", "nan", "abc", "1.5x", "", "1,5,2", "--1"})
        EXPECT_TRUE(std::isnan(ValeurCoefficient(texte))) << texte;
    TClass_FiltreTempsReel a, b;
    // The same filter written with commas and with points must give identical outputs. B1 = 0.5
    // makes each output depend on the previous one, so three samples also exercise the feedback.
    a.Set_ProprieteDuFiltre(Texte({"1,5", "1", "0,25", "0,5"}));
    b.Set_ProprieteDuFiltre(Texte({"1.5", "1", "0.25", "0.5"}));
    for (double v : {1.0, 2.0, -1.0})
        EXPECT_EQ(a.FiltrePointAcquis(v), b.FiltrePointAcquis(v));
}

TEST(FiltresTempsReel, TexteIncompletRefuse) {
    TClass_FiltreTempsReel filtre;
    // A gain of 2 is put in first, to be recognised after the refusal: 3 must still give 6.
    filtre.Set_ProprieteDuFiltre(Texte({"2", "1"}));
    EXPECT_EQ(MessageLeve([&] {
                  // Three values leave the second pair without its B.
                  filtre.Set_ProprieteDuFiltre(Texte({"0.5", "1", "0.5"}));
              }),
              "Les coefficients du filtre sont incomplets");
    EXPECT_EQ(filtre.FiltrePointAcquis(3), 6); // the previous coefficients stay
    EXPECT_EQ(filtre.Get_ProprieteDuFiltre(), "2\r1\r");
    // "NAN" ends the usable coefficients; a text that is not a number is refused with its message
    // and the coefficients in use stay.
    filtre.Set_ProprieteDuFiltre(Texte({"2", "1", "NAN", "0", "5", "0"}));
    EXPECT_EQ(filtre.OrdreNumerateur(), 1);
    EXPECT_EQ(filtre.OrdreDenominateur(), 3);
    for (const char* faux : {"x", "1.5x", "", "--1"}) {
        EXPECT_EQ(MessageLeve([&] { filtre.Set_ProprieteDuFiltre(Texte({"2", "1", faux, "0"})); }),
                  std::string("Le coefficient du filtre « ") + faux + " » n'est pas un nombre")
            << faux;
        // The counts 1 and 3 come from the text with NAN above, so finding them again proves that
        // the refused text changed nothing.
        EXPECT_EQ(filtre.OrdreNumerateur(), 1);
        EXPECT_EQ(filtre.OrdreDenominateur(), 3);
    }
    // More than 11 pairs: the extra ones are ignored.
    std::vector<std::string> long_(30, "1");
    filtre.Set_ProprieteDuFiltre(Texte(long_));
    EXPECT_EQ(filtre.OrdreNumerateur(), 11);
}

TEST(FiltresTempsReel, SignalEntierEgalAuFiltreEchantillonParEchantillon) {
    // The two lengths fall on either side of the limit of 60: the filter is settled with 11 calls
    // for 10 points and with 61 for 1000.
    for (int n : {10, 1000}) {
        // Abscissas a quarter apart (exact in binary), so that the step and Fe are exact too.
        std::vector<double> x(n), y(n), sx(n), sy(n);
        for (int i = 0; i < n; ++i) {
            x[i] = 0.25 * i;
            y[i] = 1 + std::sin(0.2 * x[i]) + 0.3 * std::sin(4.5 * x[i]);
        }
        // FiltrerTableau receives no sampling frequency: it follows from the step of 0.25, and the
        // sample-by-sample filter below is designed with the same Fe = 4.
        FiltrerTableau(n, x.data(), y.data(), 0.3, 0, FiltreBessel, FiltrePasseBas, 3, sx.data(), sy.data());
        TClass_CalculFiltre calcul;
        TClass_FiltreTempsReel filtre;
        filtre.Set_ProprieteDuFiltre(calcul.CalculEx(FiltreBessel, FiltrePasseBas, 4, 0.3, 0, 3));
        // Reset comes after the coefficients and before the settling calls, so the memory holds
        // nothing but ey[0] when the signal starts.
        filtre.Reset();
        // The same samples: the source resampled on its own equal steps.
        std::vector<double> ex(n), ey(n);
        ReechantillonnageLineaire(n, x.data(), y.data(), -1, -1, ey.data(), ex.data(), n);
        // The first value settles the filter min(n, 60) + 1 times.
        for (int i = 0; i < std::min(n, 60) + 1; ++i)
            filtre.FiltrePointAcquis(ey[0]);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(sx[i], x[i]);
            EXPECT_NEAR(ey[i], y[i], 1e-14);
            // Exact equality holds only if both paths use the same coefficients, the same settling
            // and the same order of calls, so the samples must be fed one by one in sequence.
            EXPECT_EQ(sy[i], filtre.FiltrePointAcquis(ey[i])) << n << " " << i;
        }
    }
}

TEST(FiltresTempsReel, SignalEntierEnPlaceEtTropCourt) {
    std::vector<double> x = {0, 1, 2, 4}, y = {1, 2, 3, 4};
    std::vector<double> ax(4), ay(4);
    // The reference goes into separate arrays first, because the next call overwrites x and y with
    // its result.
    FiltrerTableau(4, x.data(), y.data(), 0.1, 0, FiltreButterworth, FiltrePasseBas, 2, ax.data(), ay.data());
    FiltrerTableau(4, x.data(), y.data(), 0.1, 0, FiltreButterworth, FiltrePasseBas, 2, x.data(), y.data());
    EXPECT_EQ(x, ax);
    EXPECT_EQ(y, ay);
    EXPECT_DOUBLE_EQ(ax[3], 4); // resampled on equal steps: 0, 4/3, 8/3, 4
    std::vector<double> un = {5}, z = {9};
    // A single point gives no step, so nothing is written and z keeps its 9.
    FiltrerTableau(1, un.data(), un.data(), 1, 0, 0, 1, 2, z.data(), z.data());
    EXPECT_EQ(z[0], 9);
}

TEST(FiltresTempsReel, GainALaCoupure) {
    // Butterworth: -3 dB at the cut-off (pre-warped there), pass band and stop band.
    EXPECT_NEAR(Gain(FiltreButterworth, FiltrePasseBas, 1000, 50, 0, 4, 50), std::sqrt(0.5), 2e-3);
    EXPECT_NEAR(Gain(FiltreButterworth, FiltrePasseBas, 1000, 50, 0, 4, 5), 1, 2e-3);
    EXPECT_LT(Gain(FiltreButterworth, FiltrePasseBas, 1000, 50, 0, 4, 250), 1e-3);
    EXPECT_NEAR(Gain(FiltreButterworth, FiltrePasseHaut, 1000, 50, 0, 2, 50), std::sqrt(0.5), 2e-3);
    // For the band types the frequency is the centre of the band and 20 its width: the band-pass
    // lets 100 Hz through at full amplitude and the band-stop removes it.
    EXPECT_NEAR(Gain(FiltreButterworth, FiltrePasseBande, 1000, 100, 20, 2, 100), 1, 2e-3);
    EXPECT_LT(Gain(FiltreButterworth, FiltreRejecteur, 1000, 100, 20, 2, 100), 1e-3);
}

TEST(FiltresTempsReel, NomsDesTypesEtFamilles) {
    const char* types[] = {"Passe haut", "Passe bas", "Passe bande", "rejecteur"};
    const char* familles[] = {"Butterworth", "Bessel", "Tchebycheff"};
    // The index is the number of the type itself, so the order of the names is fixed. Numbers
    // outside the list give an empty name, not an error.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(NomTypeDeFiltre(i), types[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NomTypeDeFenetre(i), familles[i]);
    EXPECT_EQ(NomTypeDeFiltre(4), "");
    EXPECT_EQ(NomTypeDeFenetre(-1), "");
    // Each name is followed by a carriage return, the last one too.
    EXPECT_EQ(ListeTypeDeFiltre(), "Passe haut\rPasse bas\rPasse bande\rrejecteur\r");
    EXPECT_EQ(ListeTypeDeFenetre(), "Butterworth\rBessel\rTchebycheff\r");
}
