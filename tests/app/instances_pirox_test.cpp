// Two real programs side by side, headless: they hear of each other, and a text sent by a third
// program reaches the one it names.
#include "core/program/instances/broadcast.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

const std::string kPiroxInstances = std::string(PIROX_BUILD_DIR) + "/bin/pirox";

template <class F> bool Attend(TBroadCast& b, F condition, std::chrono::milliseconds delai) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(10ms);
        b.Traite();
    }
    return true;
}
} // namespace

TEST(InstancesPirox, DeuxProgrammesSeTrouventEtRecoivent) {
    TDossierTemporaire tmp;
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                    {"XDG_RUNTIME_DIR", tmp / "run"},
                                                    {"XDG_CONFIG_HOME", tmp / "config"},
                                                    {"XDG_DATA_HOME", tmp / "data"},
                                                    {"HOME", tmp.Chemin()}};
    TProcessusTest bio(kPiroxInstances, {"/FNL:PiroxBio"}, env, tmp.Chemin());
    TProcessusTest chim(kPiroxInstances, {"/FNL:PiroxChim"}, env, tmp.Chemin());

    TBroadCast temoin(tmp / "run/pirox");
    temoin.SetNomApplication("Temoin");
    temoin.Loaded();
    ASSERT_TRUE(Attend(
        temoin, [&] { return temoin.IndexClient("PiroxBio") >= 0 && temoin.IndexClient("PiroxChim") >= 0; },
        20s))
        << temoin.ListeClient() << bio.Sortie() << chim.Sortie();

    temoin.Send_String("xxx Bonjour de Temoin", "PiroxChim");
    ASSERT_TRUE(Attend(
        temoin, [&] { return chim.Sortie().find("xxx Bonjour de Temoin") != std::string::npos; }, 5s))
        << chim.Sortie();
    EXPECT_EQ(bio.Sortie().find("xxx Bonjour"), std::string::npos);

    // A killed program cannot announce its end: the next program to post drops its socket.
    bio.Tue();
    TBroadCast second(tmp / "run/pirox");
    second.SetNomApplication("Second");
    second.Loaded();
    EXPECT_TRUE(Attend(
        second, [&] { return second.IndexClient("PiroxChim") >= 0; }, 5s))
        << second.ListeClient();
    EXPECT_LT(second.IndexClient("PiroxBio"), 0);
}
