// The real program on its own virtual display, on the simulated Q7 box whose sample stream stops in
// the middle of a run (the script hook's "faute" line): the run ends by itself with the message, the
// curves keep the points measured before the stall, the status bar no longer says a run is going on,
// and the next run works without restarting anything.
#include "tests/app/programme_scripte.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

const std::string kMessageFlux =
    "message Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";

TEST(AcquisitionPannePirox, UnFluxArreteFinitLAcquisitionAvecSonMessage) {
    if (!TAffichageVirtuel::Installe()) GTEST_SKIP() << "Xvfb absent";
    ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
    TDossierTemporaire tmp;
    ASSERT_FALSE(tmp.Chemin().empty());
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    TAffichageVirtuel affichage;
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();

    // A streamed run (two inputs, 200 points at 5 ms) whose stream stops after 50 points; then the same
    // run again, the box healthy.
    std::ofstream(tmp / "script.txt") << "entrees 0 1\npoints 200\nte 5 ms\nstatut\nfaute FluxInterrompu 50\n"
                                         "acquisition\nrapport\nstatut\nacquisition\nrapport\nquitte\n";
    const std::map<std::string, std::string> env{{"DISPLAY", affichage.Display()},
                                                 {"QT_QPA_PLATFORM", "xcb"},
                                                 {"XDG_RUNTIME_DIR", tmp / "run"},
                                                 {"XDG_CONFIG_HOME", tmp / "config"},
                                                 {"XDG_DATA_HOME", tmp / "data"},
                                                 {"XDG_CACHE_HOME", tmp / "cache"},
                                                 {"HOME", tmp.Chemin()},
                                                 {"PIROX_SCRIPT_PANNEAU", tmp / "script.txt"},
                                                 {"PIROX_SCRIPT_RAPPORT", tmp / "rapport.txt"}};
    TProcessusTest pirox(kPirox, {}, env, tmp.Chemin());
    ASSERT_TRUE(pirox.Lance());
    // Generous: for "does not hang" only.
    EXPECT_EQ(pirox.Attend(120s), 0) << pirox.Sortie();
    const std::string rapport = LitFichierTest(tmp / "rapport.txt");

    // The failed run: its message once, the 50 points measured on each input's curve.
    EXPECT_EQ(LignesDebutant(rapport, "message "), std::vector<std::string>{kMessageFlux}) << rapport;
    const std::vector<std::string> courbes0 = LignesDebutant(rapport, "courbe 0 "), courbes1 = LignesDebutant(rapport, "courbe 1 ");
    ASSERT_EQ(courbes0.size(), 2u) << rapport;
    ASSERT_EQ(courbes1.size(), 2u) << rapport;
    EXPECT_EQ(courbes0[0].rfind("courbe 0 50 ", 0), 0u) << rapport;
    EXPECT_EQ(courbes1[0].rfind("courbe 1 50 ", 0), 0u) << rapport;
    // The status bar is back to its idle text, as before the run.
    const std::vector<std::string> statuts = LignesDebutant(rapport, "statut");
    ASSERT_EQ(statuts.size(), 2u) << rapport;
    EXPECT_EQ(statuts[1], statuts[0]) << rapport;
    EXPECT_EQ(statuts[1].find("Acquisition en cours"), std::string::npos) << rapport;
    // The next run, with no restart: whole.
    EXPECT_EQ(courbes0[1].rfind("courbe 0 200 ", 0), 0u) << rapport;
    EXPECT_EQ(courbes1[1].rfind("courbe 1 200 ", 0), 0u) << rapport;
}

} // namespace
