/*
 * Checks the core text helpers: durations in words, unit families, coded Greek letters, tolerant
 * search expressions and version numbers, then the system and keyboard helpers. The tests compare
 * results with literal texts, and the adapted durations run once for each decimal separator. The
 * keyboard tests go through the Escape and pump hooks: the fixture resets two globals, installs
 * lambdas that read or count through them, and removes the hooks afterwards.
 */
#include "core/base/texte/general.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "tests/core/nombres_separateur.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(DureeEnTexteDetaille, UnitsDownToTheNanosecond) {
    // 61.5 s splits into 1 min, 1 s and 500 ms. Each unit keeps its trailing space, the last one
    // included, and units worth zero are left out: 3600 gives "60 min " with no seconds and no
    // hours.
    EXPECT_EQ(DureeEnTexteDetaille(61.5), "1 min 1 s 500 ms ");
    EXPECT_EQ(DureeEnTexteDetaille(0), "");
    EXPECT_EQ(DureeEnTexteDetaille(-3), "");
    EXPECT_EQ(DureeEnTexteDetaille(NAN), "");
    EXPECT_EQ(DureeEnTexteDetaille(0.000001002), "1 µs 2 ns ");
    EXPECT_EQ(DureeEnTexteDetaille(3600), "60 min ");
    // An exact division of 1e300 by 60 would begin with 166. 153 are the leading digits of 2^63 /
    // 60, which shows the value being clipped to the 64-bit range first.
    EXPECT_EQ(DureeEnTexteDetaille(1e300).substr(0, 3), "153"); // bounded, not undefined
}

class Durees : public ::testing::TestWithParam<char> {};

TEST_P(Durees, AdaptedUnitBothForms) {
    const char sep = GetParam();
    TSeparateurPourTest s(sep);
    struct Cas {
        bool arrondi;
        double secondes;
        const char* attendu;
    };
    // Expected texts are written with a comma and adapted to sep on comparison. 1000.5 s is 16.675
    // min, hence "16,7 min"; 0.1234567891234 s becomes six digits of µs. Below the nanosecond the
    // text goes back to µs, as 1e-12 shows.
    const Cas cas[] = {
        {true, 120.0004, "2 min"}, {true, 1.23456, "1,23 s"}, {true, 300.5, "5 min"},  {true, 60.002, "60 s"},
        {true, 0.0123456, "12,3 ms"}, {true, 2.5e-6, "2,5 µs"}, {true, 4e-9, "4 ns"}, {true, 1e-12, "1E-6 µs"},
        {false, 0.25, "250 ms"},   {false, 90, "90 s"},       {false, 1500, "25 min"}, {false, 120, "2 min"},
        {false, 1e-7, "100 ns"},   {false, 0.1234567891234, "123457 µs"}, {false, 1000.5, "16,7 min"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(DureeEnTexteUniteAdaptee(c.arrondi, c.secondes), AvecSeparateur(c.attendu, sep))
            << c.arrondi << " " << c.secondes;
    // Without the minutes (the sampling warnings).
    EXPECT_EQ(DureeEnTexteUniteAdaptee(false, 120, true), "120 s");
    // The same 1500 s reads "25 min" in the table above; the third argument rules out minutes
    // only, so small values still change unit.
    EXPECT_EQ(DureeEnTexteUniteAdaptee(false, 1500, true), "1500 s");
    EXPECT_EQ(DureeEnTexteUniteAdaptee(false, 0.00002, true), "20 µs");
    EXPECT_EQ(DureeEnTexteUniteAdaptee(true, 600, true), "600 s");
}

INSTANTIATE_TEST_SUITE_P(Separateurs, Durees, ::testing::Values(',', '.'));

TEST(Libelles, UnitFamilies) {
    EXPECT_EQ(AjouteFamilleUnites("Volume (L)"), "Volume (mL - L)");
    EXPECT_EQ(AjouteFamilleUnites("Pression (pa)"), "Pression (Pa - hPa)");
    EXPECT_EQ(AjouteFamilleUnites("Masse (g)"), "Masse (g - kg)");
    EXPECT_EQ(AjouteFamilleUnites("Longueur (m)"), "Longueur (mm - cm - m)");
    // The bracketed unit is matched whole: the L inside "mol/L" must not be taken for litres.
    EXPECT_EQ(AjouteFamilleUnites("C (mol/L)"), "C (µmol/L - mmol/L - mol/L)");
    EXPECT_EQ(AjouteFamilleUnites("(L) et (g)"), "(mL - L) et (g - kg)");
    EXPECT_EQ(AjouteFamilleUnites("Temps (s)"), "Temps (s)");
}

TEST(LettresGrecques, CodingAndBack) {
    // A letter becomes its decimal Unicode number between two z: δ is U+03B4, that is 948.
    EXPECT_EQ(CodeLettresGrecques("δx"), "z948zx");
    EXPECT_EQ(CodeLettresGrecques("Δt+τ"), "z916zt+z964z");
    EXPECT_EQ(CodeLettresGrecques("ΑΩαω"), "z913zz937zz945zz969z");
    EXPECT_EQ(CodeLettresGrecques("µ é x"), "µ é x"); // micro sign and others stay
    EXPECT_EQ(RemplaceLettresGrecquesCodees("z948zx"), "δx");
    EXPECT_EQ(RemplaceLettresGrecquesCodees("Z948Zx"), "δx");
    // A second coded form, a name followed by zzz, is also read back. The case of the name does
    // not choose the letter's case: "deltazzz" gives the capital, "TAUZZZ" the small letter.
    EXPECT_EQ(RemplaceLettresGrecquesCodees("deltazzz+TAUZZZ"), "Δ+τ");
    // 912 and 970 lie just outside the coded range 913 to 969, so they stay as plain text.
    EXPECT_EQ(RemplaceLettresGrecquesCodees("z912z z970z"), "z912z z970z");
    for (const char* nom : {"α", "Δt", "x_ω2", "ΣΠ", "vitesse", "λ1+λ2", ""})
        EXPECT_EQ(RemplaceLettresGrecquesCodees(CodeLettresGrecques(nom)), nom);
}

TEST(ExpressionTolerante, SpacingAndBraces) {
    EXPECT_EQ(TexteVersExpressionReguliere("a  b\t\nc"), "a\\s+b\\s+c");
    // Unescaped, {1} would be a repetition count and the expression would match a lone X.
    EXPECT_EQ(TexteVersExpressionReguliere("X{1}"), "X\\{1\\}");
    EXPECT_EQ(TexteVersExpressionReguliere(""), "");
}

TEST(Versions, MinimumVersionCheck) {
    EXPECT_NO_THROW(VerifieVersionMinimale("5.0.1.0", "5.0.1.0", "Version %s requise"));
    EXPECT_NO_THROW(VerifieVersionMinimale("5.1", "5.0.1.0", "Version %s requise"));
    // Parts are compared as numbers; as text, "10.0" would sort before "9.9".
    EXPECT_NO_THROW(VerifieVersionMinimale("10.0", "9.9", "Version %s requise"));
    EXPECT_NO_THROW(VerifieVersionMinimale("5.0.1", "5.0.1.0", "x"));
    try {
        // The lone % must come through unchanged while %s receives the required version, not the
        // one found.
        VerifieVersionMinimale("4.9.9.9", "5.0.1.0", "Version %s requise (100 %)");
        FAIL();
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Version 5.0.1.0 requise (100 %)");
    }
    // ".5" reads as 0.5.0.0.
    EXPECT_NO_THROW(VerifieVersionMinimale(".5", "0.5.0.0", "%s"));
    EXPECT_THROW(VerifieVersionMinimale(".5", "0.5.0.1", "%s"), EOleSysError);
    EXPECT_THROW(VerifieVersionMinimale("5.a", "1", "%s"), EConvertError);
}

TEST(Versions, FileVersions) {
    // The program's own version (the project's), and the same mark read from the test program file.
    const std::string propre = LireVersionFichier("");
    EXPECT_EQ(std::count(propre.begin(), propre.end(), '.'), 3);
    EXPECT_NE(propre, "0.0.0.0");
    EXPECT_EQ(LireVersionFichier(CheminExe() + "test_core"), propre);
    EXPECT_EQ(TexteVersionFichier(false, "", ""), propre);
    EXPECT_EQ(TexteVersionFichier(true, "v", ""), "v" + propre.substr(0, propre.find('.', propre.find('.') + 1)));

    const std::string sans = DossierTemporaire() + "pirox_sans_version.bin";
    std::ofstream(sans) << "rien ici PIROX-VERSION: x";
    EXPECT_EQ(LireVersionFichier(sans), "0.0.0.0");
    EXPECT_EQ(TexteVersionFichier(true, "V", sans), "V0.0");
    std::remove(sans.c_str());
    EXPECT_EQ(LireVersionFichier("/nulle/part/fichier"), "0.0.0.0");
}

TEST(Systeme, FoldersAndFamily) {
    EXPECT_EQ(CheminExe().back(), '/');
    EXPECT_EQ(DossierTemporaire().back(), '/');
    EXPECT_TRUE(EstWindowsNT());
    EXPECT_FALSE(EstWindows9x());
    EXPECT_GT(VersionWindows(), 5);
    EXPECT_FALSE(EstModeRestreint());
}

bool gEchap = false;
int gPompes = 0;

class Clavier : public ::testing::Test {
protected:
    void SetUp() override {
        gEchap = false;
        gPompes = 0;
        PiroxSetEscapeHook([] { return gEchap; });
        PiroxSetPumpHook([] { ++gPompes; });
    }
    void TearDown() override {
        PiroxSetEscapeHook(nullptr);
        PiroxSetPumpHook(nullptr);
    }
};

TEST_F(Clavier, EscapeStopsWithTheSilentStop) {
    EXPECT_FALSE(EchapEnfonce());
    EXPECT_FALSE(TestArretEchap());
    gEchap = true;
    EXPECT_TRUE(EchapEnfonce());
    try {
        TestArretEchap();
        FAIL();
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ARRET);
        EXPECT_STREQ(e.what(), "Arrêt");
    }
    // With true, a held Escape interrupts the wait by throwing; with false the wait ignores it.
    EXPECT_THROW(Attendre(50, true), EOleSysError);
    EXPECT_NO_THROW(Attendre(5, false));
}

TEST_F(Clavier, WaitingPumpsEventsForTheTimeAsked) {
    Attendre(0, true);
    EXPECT_EQ(gPompes, 0);
    const auto debut = std::chrono::steady_clock::now();
    Attendre(30, true);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(30));
    EXPECT_GT(gPompes, 0);
    AttendRelachementEchap(); // returns at once when Escape is up
}

} // namespace
