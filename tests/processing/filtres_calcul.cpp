// Digital filter design against coefficients computed independently by SciPy.
#include "processing/filtres/calculfiltre.h"
#include "processing/filtres/filtretempsreel.h"
#include "shared/runtime.h"
#include "tests/processing/noyaux_outils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
const std::string kSep = "\xC2\xA4";

// Splits a coefficient text at each separator and moves on by kSep.size(), since the separator is
// two bytes long. Anything after the last separator is reported as a failure, not returned as a
// value.
std::vector<std::string> Valeurs(const std::string& texte) {
    std::vector<std::string> v;
    size_t debut = 0, p;
    while ((p = texte.find(kSep, debut)) != std::string::npos) {
        v.push_back(texte.substr(debut, p - debut));
        debut = p + kSep.size();
    }
    EXPECT_EQ(debut, texte.size()) << "every value is followed by the separator";
    return v;
}

// The decimal separator for a test's duration.
struct SeparateurDecimal {
    char ancien;
    // The old separator is saved in the initialiser, before the body changes it. The destructor
    // puts it back even when a failed ASSERT leaves the test early, so later tests are not
    // affected.
    explicit SeparateurDecimal(char c) : ancien(PiroxSeparateurDecimal()) { PiroxSetSeparateurDecimal(c); }
    ~SeparateurDecimal() { PiroxSetSeparateurDecimal(ancien); }
};
} // namespace

TEST(FiltresCalcul, CoefficientsCommeUnAutreOutil) {
    // Every family, type and order, three frequency sets: data/reference_numerique.py (SciPy).
    const auto lignes = LignesReference("filtres_reference.txt");
    // Three frequency sets times three families times 18 designs: orders 1 to 6 for low-pass and
    // high-pass, 1 to 3 for band-pass and band-stop, or 162 lines.
    ASSERT_EQ(lignes.size(), 3u * 3u * (6 + 6 + 3 + 3));
    // std::stod reads the texts below and expects a point in the default C locale.
    SeparateurDecimal sep('.');
    for (const auto& ligne : lignes) {
        // A line holds the family, the type, three frequencies, the order and N, then N + 1
        // coefficients A followed by N + 1 coefficients B.
        const auto v = Nombres(ligne);
        const int famille = static_cast<int>(v[0]), type = static_cast<int>(v[1]),
                  ordre = static_cast<int>(v[5]);
        const int N = static_cast<int>(v[6]);
        TClass_CalculFiltre calcul;
        const std::string texte = calcul.CalculEx(famille, type, v[2], v[3], v[4], ordre);
        ASSERT_EQ(calcul.NombreCoefficients(), N) << ligne;
        const auto valeurs = Valeurs(texte);
        ASSERT_EQ(valeurs.size(), 22u);
        double echelle = 0;
        // The A coefficients are judged against the largest of them, because some can be zero or
        // tiny and a purely relative tolerance would then be too strict.
        for (int i = 0; i <= N; ++i)
            echelle = std::max(echelle, std::fabs(v[7 + i]));
        for (int i = 0; i <= N; ++i) {
            const double a = v[7 + i], b = v[7 + N + 1 + i];
            EXPECT_NEAR(calcul.CoeffA()[i], a, 1e-10 * echelle) << ligne << " A" << i;
            EXPECT_NEAR(calcul.CoeffB()[i], b, 1e-10 * std::max(1.0, std::fabs(b))) << ligne << " B" << i;
            // The text holds the same values to 15 digits.
            EXPECT_NEAR(std::stod(valeurs[2 * i]), calcul.CoeffA()[i], 1e-14 * std::fabs(calcul.CoeffA()[i]));
            // A and B alternate in the text: A of index i is at 2i and B at 2i + 1.
            EXPECT_NEAR(std::stod(valeurs[2 * i + 1]), calcul.CoeffB()[i],
                        1e-14 * std::fabs(calcul.CoeffB()[i]));
        }
        // The text always has 11 pairs; those beyond the degree N are filled with NAN.
        for (size_t i = 2 * (N + 1); i < 22; ++i)
            EXPECT_EQ(valeurs[i], "NAN");
    }
}

TEST(FiltresCalcul, ButterworthOrdre1AuQuartDeFe) {
    SeparateurDecimal sep(',');
    TClass_CalculFiltre calcul;
    // At a quarter of Fe the pre-warped cut-off is tan(π/4) = 1, so both A are 1/(1 + 1) = 0.5 and
    // the second B is (1 - 1)/(1 + 1) = 0. Two pairs are used and nine remain NAN.
    const std::string texte = calcul.CalculEx(FiltreButterworth, FiltrePasseBas, 1000, 250, 0, 1);
    std::string attendu = "0,5" + kSep + "1" + kSep + "0,5" + kSep + "0" + kSep;
    for (int i = 0; i < 9; ++i)
        attendu += "NAN" + kSep + "NAN" + kSep;
    EXPECT_EQ(texte, attendu);
}

TEST(FiltresCalcul, OrdresLimites) {
    TClass_CalculFiltre calcul;
    calcul.Set_Ordre(0);
    EXPECT_EQ(calcul.Get_Ordre(), 1);
    calcul.Set_Ordre(9);
    EXPECT_EQ(calcul.Get_Ordre(), 6);
    // Choosing a band type lowers the order already stored from 6 to 3, without another call to
    // Set_Ordre.
    calcul.Set_TypeDeFiltre(FiltrePasseBande);
    EXPECT_EQ(calcul.Get_Ordre(), 3);
    // A band-stop of order 5 is designed with order 3: 7 pairs of values.
    const auto v = Valeurs(calcul.CalculEx(FiltreTchebycheff, FiltreRejecteur, 1000, 100, 30, 5));
    ASSERT_EQ(v.size(), 22u);
    // An order 3 band filter has degree 6, hence 7 coefficients A and 7 B, or 14 values.
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(v[i], "NAN") << i;
    for (int i = 14; i < 22; ++i)
        EXPECT_EQ(v[i], "NAN") << i;
}

TEST(FiltresCalcul, ConceptionImpossibleSignalee) {
    const std::string coupure =
        "La fréquence de coupure doit être comprise entre 0 et la moitié de la fréquence d'échantillonnage";
    struct Cas {
        int type;
        double fe, fc, largeur;
        std::string message;
    };
    // Both limits are excluded: with Fe = 1000 a cut-off of 0 or 500 is refused and 499.9 is
    // accepted. The width is checked for the band types only, since the low-pass cases pass 0
    // there. Type 7 does not exist.
    const Cas cas[] = {
        {FiltrePasseBas, 1000, 0, 0, coupure},
        {FiltrePasseBas, 1000, -5, 0, coupure},
        {FiltrePasseHaut, 1000, 500, 0, coupure},
        {FiltrePasseHaut, 1000, 700, 0, coupure},
        {FiltrePasseBas, 0, 10, 0, "La fréquence d'échantillonnage doit être positive"},
        {FiltrePasseBas, NAN, 10, 0, "La fréquence d'échantillonnage doit être positive"},
        {FiltrePasseBande, 1000, 100, 0, "La largeur de bande doit être positive"},
        {FiltreRejecteur, 1000, 100, -3, "La largeur de bande doit être positive"},
        {7, 1000, 100, 10, "Opération impossible à effectuer"},
        {FiltrePasseBas, 1000, 499.9, 0, ""},
    };
    for (const auto& c : cas) {
        TClass_CalculFiltre calcul;
        EXPECT_EQ(MessageLeve([&] { calcul.CalculEx(FiltreBessel, c.type, c.fe, c.fc, c.largeur, 2); }),
                  c.message)
            << c.type << " " << c.fe << " " << c.fc;
    }
    TClass_CalculFiltre calcul;
    // The families are numbered 0 to 2, so 3 is refused in the same way as an unknown type.
    EXPECT_EQ(MessageLeve([&] { calcul.CalculEx(3, FiltrePasseBas, 1000, 100, 0, 2); }),
              "Opération impossible à effectuer");
}

TEST(FiltresCalcul, TexteDuFiltreNeutre) {
    std::string attendu = "1" + kSep + "1" + kSep;
    // The pair 1, 1 and these 20 values make up the usual 22; such a filter gives back its input.
    for (int i = 0; i < 20; ++i)
        attendu += "NAN" + kSep;
    EXPECT_EQ(TClass_CalculFiltre::CoeefAucunFiltre(), attendu);
}

TEST(FiltresCalcul, FormatGeneralQuinzeChiffres) {
    SeparateurDecimal sep(',');
    // Plain notation holds down to 0.0001 and up to 15 digits; 0.00001 and 1e15 switch to an
    // exponent without plus sign or leading zeros. Useless final zeros are dropped, so 1 has no
    // separator.
    const std::pair<double, const char*> cas[] = {
        {0.5, "0,5"},
        {-2.5, "-2,5"},
        {1, "1"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1,5E-7"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.25e20, "1,25E20"},
        {0.0, "0"},
        {NAN, "NAN"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
    };
    for (const auto& [v, texte] : cas)
        EXPECT_EQ(TexteCoefficient(v), texte) << v;
}
