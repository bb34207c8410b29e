// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0 (the
// 50 Hz sine of the default simulated profile) recorded, "Analyse de Fourier" opened from the menu,
// the curve dropped on it from the curve list, its spectrum peaking at 50 Hz; with "Re calcul si F10"
// ticked the spectrum follows the next acquisition; after saving, closing and opening the document
// the window and its settings are back.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Only there to catch a hang: a run on a busy machine takes well over a minute.
constexpr std::chrono::seconds kDelai(300);

class FFTPirox : public TProgrammeScripte {};
// A suite of its own: its recordings take over a minute, its entry runs beside the others.
class FFTPeriodesPirox : public TProgrammeScripte {};

TEST_F(FFTPirox, SpectreDuSinusSuitLAcquisitionEtRelu) {
    const std::string doc = tmp / "fourier.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string rapport = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
        "menu Traitements|Calculs spécifiques|Analyse de Fourier\nfft\n"
        "depose 32 " + nom + "\ncalcul 32\nfft\n"
        "controle bsSkinGroupBoxAvance 1\ncontrole CaseRecalcul 1\n"
        "points 2000\nacquisition\nfft\n"
        "enregistre " + doc + "\nquitte\n",
        kDelai);
    ASSERT_NE(rapport.find("courbe 0 1000 " + nom + "\n"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("menu "), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("refusé"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("absent"), std::string::npos) << rapport;
    const std::vector<std::string> lignes = LignesDebutant(rapport, "fft ");
    ASSERT_EQ(lignes.size(), 3u) << rapport;
    // Opened from the menu, the window is empty until a curve is dropped on it.
    EXPECT_EQ(lignes[0].rfind("fft visible | source - | resultat - 0", 0), 0u) << rapport;
    const std::string& apresCalcul = lignes[1];
    EXPECT_EQ(apresCalcul.rfind("fft visible | source " + nom + " | resultat S_Amplitude", 0), 0u) << apresCalcul;
    EXPECT_EQ(apresCalcul.find("| graphe 0"), std::string::npos) << apresCalcul;
    const double pas1 = 1 / 1.024;
    EXPECT_NEAR(ValeurDeLigne(apresCalcul, "pic"), 50, pas1) << apresCalcul;

    // The second acquisition is twice as long: twice as many lines, the peak still on 50 Hz.
    const std::string& suivie = lignes[2];
    EXPECT_NE(suivie, apresCalcul) << rapport;
    EXPECT_NEAR(ValeurDeLigne(suivie, "pic"), 50, pas1) << suivie;
    EXPECT_NE(suivie.find("| recalcul 1"), std::string::npos) << suivie;

    const std::string relu = Lance("ouvre " + doc + "\nfft\nquitte\n", kDelai);
    EXPECT_EQ(DerniereLigne(relu, "fft "), suivie) << relu;
}

// The default mode (whole periods found automatically, no window) on the simulated 5 V, 50 Hz input
// recorded over 1000 points at several periods, three recordings each (each starts at another
// phase): the 50 Hz line reads what a plain transform of the same samples gives, 1000 samples being
// whole periods at each period.
TEST_F(FFTPeriodesPirox, PeriodesEntieresSansReechantillonnage) {
    const std::string& nom = kCourbeEntree0;
    const int periodes[] = {1, 2, 4, 6, 8};
    std::string script = "entrees 0\npoints 1000\n";
    bool ouverte = false;
    for (const int te : periodes) {
        script += "te " + std::to_string(te) + " ms\n";
        for (int r = 0; r < 3; ++r) {
            script += "acquisition\n";
            if (!ouverte)
                script += "menu Traitements|Calculs spécifiques|Analyse de Fourier\ndepose 32 " + nom + "\n";
            ouverte = true;
            script += "calcul 32\nfft\nfft hauteur\nfft echantillons\n";
        }
    }
    const std::string rapport = Lance(script + "quitte\n", kDelai);
    EXPECT_EQ(rapport.find("menu "), std::string::npos) << rapport.substr(0, 2000);
    EXPECT_EQ(rapport.find("refusé"), std::string::npos) << rapport.substr(0, 2000);
    const std::vector<std::string> etats = LignesDebutant(rapport, "fft visible"),
                                   hauteurs = LignesDebutant(rapport, "fft hauteur "),
                                   echantillons = LignesDebutant(rapport, "fft echantillons ");
    ASSERT_EQ(etats.size(), 15u) << rapport.substr(0, 2000);
    ASSERT_EQ(hauteurs.size(), 15u) << rapport.substr(0, 2000);
    ASSERT_EQ(echantillons.size(), 15u) << rapport.substr(0, 2000);
    for (size_t i = 0; i < 15; ++i) {
        const double te = periodes[i / 3] * 1e-3;
        const std::string cas =
            "Te " + std::to_string(periodes[i / 3]) + " ms, recording " + std::to_string(i % 3 + 1);
        // The default mode: automatic selection, no window.
        EXPECT_NE(etats[i].find("| source " + nom + " |"), std::string::npos) << cas << ": " << etats[i];
        EXPECT_NE(etats[i].find("| fenetre 0 | selection 1 |"), std::string::npos) << cas << ": " << etats[i];
        EXPECT_NEAR(ValeurDeLigne(etats[i], "pic"), 50, 1e-6) << cas << ": " << etats[i];
        std::istringstream in(echantillons[i].substr(std::string("fft echantillons ").size()));
        size_t n = 0;
        std::string mot;
        in >> n >> mot >> mot;
        ASSERT_EQ(n, 1000u) << cas;
        std::vector<double> x(n), y(n);
        for (double& v : x)
            in >> v;
        in >> mot >> mot;
        for (double& v : y)
            in >> v;
        ASSERT_TRUE(in) << cas;
        ASSERT_NEAR(x[n - 1] - x[0], (n - 1) * te, 1e-9) << cas;
        // Plain transform of the 1000 samples (50·Te·1000 whole periods) on the 50 Hz line.
        const long k = std::lround(50 * te * n);
        long double re = 0, im = 0;
        for (size_t j = 0; j < n; ++j) {
            const long double a =
                2 * std::numbers::pi_v<long double> *
                static_cast<long double>((k * static_cast<long>(j)) % static_cast<long>(n)) / n;
            re += y[j] * std::cos(a);
            im += y[j] * std::sin(a);
        }
        const double attendu = static_cast<double>(2 * std::sqrt(re * re + im * im) / n);
        EXPECT_NEAR(attendu, 5, 0.05) << cas;
        const double lue = std::strtod(hauteurs[i].c_str() + std::string("fft hauteur ").size(), nullptr);
        EXPECT_NEAR(lue, attendu, 0.005 * attendu) << cas;
    }
}

// "Synthèse harmonique" opens the choice; each of its buttons opens its window and closes the
// others; the synthesis from a curve and from series rebuild the recorded signal; on the simulated
// Q7 box the emission controls stay hidden.
TEST_F(FFTPirox, ChoixEtFenetresDeSynthese) {
    const std::string& nom = kCourbeEntree0;
    const std::string r = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
        "menu Traitements|Calculs spécifiques|Synthèse harmonique\nsynthese\n"
        "controle BoutonDepuisCourbe\ndepose 37 " + nom + "\ncalcul 37\nsynthese\n"
        "controle BoutonRetourChoixSynthese\ncontrole BoutonDepuisSerieSinCos\ndepose 34 " + nom +
        "\ncalcul 34\nsynthese\n"
        "controle BoutonRetourChoixSynthese\ncontrole BoutonAmplitudePhase\nsynthese\n"
        "controle BoutonRetourChoixSynthese\ncontrole BoutonDepuisNouveauSpectre\nsynthese\nquitte\n",
        kDelai);
    ASSERT_NE(r.find("courbe 0 1000 " + nom + "\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("menu "), std::string::npos) << r;
    // One block of lines per "synthese" line of the script, each starting with the choice window.
    std::vector<std::string> blocs;
    for (const std::string& l : LignesDebutant(r, "synthese ")) {
        if (l.rfind("synthese 33 ", 0) == 0) blocs.emplace_back();
        if (!blocs.empty()) blocs.back() += l + "\n";
    }
    ASSERT_EQ(blocs.size(), 5u) << r;
    EXPECT_EQ(blocs[0], "synthese 33 visible | Choix du type de synthèse harmonique\n") << r;
    EXPECT_NE(blocs[1].find("synthese 33 cachee"), std::string::npos) << blocs[1];
    EXPECT_NE(blocs[1].find("synthese 37 visible | Synthèse depuis Courbe | source " + nom + " | resultat Synthèse de " +
                            nom + " 1000 | graphe 1 | emission 0"),
              std::string::npos)
        << blocs[1];
    EXPECT_NE(blocs[2].find("synthese 34 visible | Synthèse depuis séries | source " + nom + " | resultat Synthèse de " +
                            nom),
              std::string::npos)
        << blocs[2];
    EXPECT_NE(blocs[2].find(" 1000 | graphe 1 | emission 0\nsynthese 37 cachee"), std::string::npos) << blocs[2];
    EXPECT_NE(blocs[2].find("synthese 37 cachee"), std::string::npos) << blocs[2];
    EXPECT_NE(blocs[3].find("synthese 36 visible | Synthèse depuis amplitude et phase"), std::string::npos) << blocs[3];
    EXPECT_NE(blocs[3].find("synthese 34 cachee"), std::string::npos) << blocs[3];
    EXPECT_NE(blocs[4].find("synthese 35 visible | Synthèse depuis nouveau spectre"), std::string::npos) << blocs[4];
    EXPECT_NE(blocs[4].find("synthese 36 cachee"), std::string::npos) << blocs[4];
}

} // namespace
