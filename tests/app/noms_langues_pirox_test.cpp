// The real program under Xvfb on the simulated Q7 box, started in English and in Arabic: the
// libraries speak the program's language, so the recorded curve's abscissa and the pointer's label
// are English in English; a derivative and a kept copy of a synthesis are made in both languages
// without their names being refused.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TCas {
    const char* code;    // the language file's code
    const char* temps;   // the acquisition library's abscissa name
    const char* derivee; // the derivative's name of EA1
    const char* copie;   // the kept synthesis' name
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
        "graphe 1 menu P_Pointeur\ngraphe 1 deplace 0.05 0\ngraphe 1 pointeur\ngraphe 1 menu P_Termine\n"
        "fenetre 6\ndepose 6 EA1\ncalcul 6\ntraitement 6\n"
        "fenetre 37\ndepose 37 EA1\ncalcul 37\ncontrole BoutonConserverCourbe\nsynthese\n"
        "liste double-clic courbe " + std::string(c.copie) + "\nreponse annuler\nrapport\nquitte\n");
    ASSERT_NE(r.find("courbe 0 200 EA1"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    const std::string pointeur = DerniereLigne(r, "pointeur ");
    EXPECT_EQ(pointeur.rfind(std::string("pointeur EA1 | ") + c.temps, 0), 0u) << r;
    EXPECT_NE(DerniereLigne(r, "traitement ").find(std::string("| resultat ") + c.derivee + " |"), std::string::npos)
        << r;
}

INSTANTIATE_TEST_SUITE_P(Langues, NomsLanguesPirox,
                         ::testing::Values(TCas{"1033", "Time", "Derivative of EA1", "Copy of Synthesis of EA1"},
                                           TCas{"1025", "Temps", "Dérivée de EA1", "Copie de Synthèse de EA1"}),
                         [](const auto& i) { return std::string(i.param.code == std::string("1033") ? "en" : "ar"); });

} // namespace
