// The real program in the oscilloscope edition with the sample oscilloscope driver of the build
// tree's drivers folder, speaking through a pseudo-terminal to an instrument simulated here.
#include "programme_scripte.h"
#include "sim/instrumentseriesimule.h"

#include <filesystem>

namespace {
class InstrumentsPirox : public TProgrammeScripte {
protected:
    // The options folder's port settings: the simulated instrument's terminal.
    void PortsSupplementaires(const std::vector<std::string>& chemins) {
        std::filesystem::create_directories(tmp / "config/pirox");
        std::ofstream f(tmp / "config/pirox/ports-serie.txt");
        for (const auto& c : chemins)
            f << c << "\n";
    }
};
} // namespace

TEST_F(InstrumentsPirox, OscilloscopeEditionDetectsTheScopeAndTransfersItsMemory) {
    TInstrumentSerieSimule instrument("oscilloscope");
    ASSERT_FALSE(instrument.Chemin().empty());
    PortsSupplementaires({instrument.Chemin()});
    const std::string journal = tmp / "managers.txt";
    const std::string rapport =
        Lance("instruments\n"
              "oscilloscope\n"
              "oscilloscope detecte\n"
              "oscilloscope\n"
              "clic ChoixMemoire\n"
              "statut\n"
              "oscilloscope acquisition\n"
              "graphe 1\n"
              "rapport\n"
              "menu E&xécuter|Acquisition des entrées\n"
              "attends courbes 4 60\n"
              "rapport\n"
              "quitte\n",
              std::chrono::seconds(120), {{"PIROX_JOURNAL_MANAGERS", journal}}, "1280x1024x24", {"/FNL:PiroxScope"});
    // Every sample driver of the folder is loaded; the oscilloscope's type list holds only its category.
    EXPECT_NE(DerniereLigne(rapport, "instruments").find(" | Oscilloscope Essai OSC-2"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("oscilloscope type -1  | port -1  | ok 0\n"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("oscilloscope type 0 Essai OSC-2 | port "), std::string::npos) << rapport;
    EXPECT_NE(rapport.find(" | ok 1\n"), std::string::npos) << rapport;
    // The whole memory: two curves of 400 points on the first graph.
    const std::string graphe = DerniereLigne(rapport, "graphe 1");
    EXPECT_NE(graphe.find("CH1"), std::string::npos) << rapport;
    EXPECT_NE(graphe.find("CH2"), std::string::npos) << rapport;
    EXPECT_NE(graphe.find(":400"), std::string::npos) << rapport;
    EXPECT_EQ(DerniereLigne(rapport, "statut"), "statut OSC-2") << rapport;
    EXPECT_EQ(rapport.find("message "), std::string::npos) << rapport;
    // The menu's acquisition adds two more curves.
    const auto courbes = LignesDebutant(rapport, "courbes ");
    ASSERT_EQ(courbes.size(), 2u) << rapport;
    EXPECT_EQ(courbes[0], "courbes 2") << rapport;
    EXPECT_EQ(courbes[1], "courbes 4") << rapport;
    EXPECT_GE(instrument.Reponses(), 2);
    EXPECT_EQ(LitFichierTest(journal),
              "ManagerCourbePiroScope.Set_Edition(document)\nManagerCourbePiroScope.Set_Edition(nil)\n");
}
