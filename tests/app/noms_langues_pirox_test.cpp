// The real program under Xvfb on the simulated Q7 box, started in English and in Arabic: the
// libraries speak the program's language, so the recorded curve's abscissa is named in English in
// English; a derivative, a spectrum and a synthesis are made in both languages without their names
// being refused.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TCas {
    const char* code;      // the language file's code
    const char* abscisse;  // the acquisition library's abscissa name
    const char* derivee;   // the derivative of EA1
    const char* synthese;  // the synthesis of EA1
};

class NomsLanguesPirox : public TProgrammeScripte, public ::testing::WithParamInterface<TCas> {
protected:
    std::string LanceEnLangue(const std::string& script) {
        fs::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << GetParam().code << "\r\n";
        return Lance(script, 300s, {{"LANG", "fr_FR.UTF-8"}});
    }
};

TEST_P(NomsLanguesPirox, LibrariesNameInTheLanguageAndNoNameIsRefused) {
    const TCas& c = GetParam();
    const std::string r = LanceEnLangue(
        "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
        "fenetre 6\ndepose 6 EA1\ncalcul 6\ntraitement 6\n"
        "fenetre 32\ndepose 32 EA1\ncalcul 32\nfft\n"
        "fenetre 37\ndepose 37 EA1\ncalcul 37\nsynthese\n"
        "controle BoutonListeCourbes\nliste double-clic courbe EA1\nvaleur EditNomY\nvaleur EditNomX\nfermefenetres\n"
        "graphe 1\nquitte\n");
    ASSERT_NE(r.find("courbe 0 200 "), std::string::npos) << r;
    // No name refused ("Nom invalide" in the language), no window missing.
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_NE(r.find(std::string("valeur EditNomX ") + c.abscisse + "\n"), std::string::npos) << r;
    // The properties window shows the curve's own name, untranslated, and leaves it as it was.
    EXPECT_NE(r.find("valeur EditNomY EA1\n"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "graphe 1 |").rfind("graphe 1 | courbes EA1:200 ", 0), 0u) << r;
    EXPECT_NE(DerniereLigne(r, "traitement ").find(std::string("| resultat ") + c.derivee + " |"), std::string::npos)
        << r;
    EXPECT_NE(DerniereLigne(r, "fft ").find("| resultat S_Amplitude "), std::string::npos) << r;
    EXPECT_NE(DerniereLigne(r, "synthese 37 ").find(std::string("| resultat ") + c.synthese + " 200 |"),
              std::string::npos)
        << r;
}

INSTANTIATE_TEST_SUITE_P(Langues, NomsLanguesPirox,
                         ::testing::Values(TCas{"1033", "Time_", "Derivative of EA1", "Synthesis of EA1"},
                                           TCas{"1025", "Temps_", "Dérivée de EA1", "Synthèse de EA1"}),
                         [](const auto& i) { return std::string(i.param.code == std::string("1033") ? "en" : "ar"); });

} // namespace
