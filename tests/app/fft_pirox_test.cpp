// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0 (the
// 50 Hz sine of the default simulated profile) recorded, "Analyse de Fourier" opened from the menu,
// the curve dropped on it from the curve list, its spectrum peaking at 50 Hz; with "Re calcul si F10"
// ticked the spectrum follows the next acquisition; after saving, closing and opening the document
// the window and its settings are back.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Only there to catch a hang: a run on a busy machine takes well over a minute.
constexpr std::chrono::seconds kDelai(300);

class FFTPirox : public TProgrammeScripte {};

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
