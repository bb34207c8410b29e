// Two real programs side by side, headless: they hear of each other, and a text sent by a third
// program reaches the one it names.
#include "../chemins_construction.h"
#include "core/program/instances/broadcast.h"
#include "core/program/instances/courbespirox.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

const std::string kPiroxInstances = std::string(CheminConstruction()) + "/bin/pirox";

std::string LitFichier(const std::string& chemin) {
    std::ifstream f(chemin);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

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
        120s))
        << temoin.ListeClient() << bio.Sortie() << chim.Sortie();

    // A peer takes texts only from peers it knows; the identity posted at this side's start may have
    // found the program's socket not yet listening: it is posted again, ahead of the text.
    temoin.SendIndentite(temoin.HandleClient(temoin.IndexClient("PiroxChim")));
    temoin.Send_String("xxx Bonjour de Temoin", "PiroxChim");
    ASSERT_TRUE(Attend(
        temoin, [&] { return chim.Sortie().find("xxx Bonjour de Temoin") != std::string::npos; }, 60s))
        << chim.Sortie();
    EXPECT_EQ(bio.Sortie().find("xxx Bonjour"), std::string::npos);

    // A killed program cannot announce its end: the next program to post drops its socket.
    bio.Tue();
    TBroadCast second(tmp / "run/pirox");
    second.SetNomApplication("Second");
    second.Loaded();
    EXPECT_TRUE(Attend(
        second, [&] { return second.IndexClient("PiroxChim") >= 0; }, 60s))
        << second.ListeClient();
    EXPECT_LT(second.IndexClient("PiroxBio"), 0);
}

// The running program serves what another instance sends through its own wiring: curves join its
// document (and its curve list); a card-loan request releases its box, which is taken back when
// the card is given back. The other instance is played by this test.
TEST(InstancesPirox, CourbesRecuesEtCartePreteeRendue) {
    TDossierTemporaire tmp;
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    std::ofstream(tmp / "script.txt") << "attends courbes 2 60\nrapport\nattends pret 60\nrapport\n"
                                         "attends rendu 60\nrapport\nquitte\n";
    const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                    {"XDG_RUNTIME_DIR", tmp / "run"},
                                                    {"XDG_CONFIG_HOME", tmp / "config"},
                                                    {"XDG_DATA_HOME", tmp / "data"},
                                                    {"HOME", tmp.Chemin()},
                                                    {"PIROX_SCRIPT_PANNEAU", tmp / "script.txt"},
                                                    {"PIROX_SCRIPT_RAPPORT", tmp / "rapport.txt"}};
    TProcessusTest pirox(kPiroxInstances, {}, env, tmp.Chemin());
    TBroadCast autre(tmp / "run/pirox");
    autre.SetNomApplication("PiroxBio");
    autre.Loaded();
    ASSERT_TRUE(Attend(autre, [&] { return autre.IndexClient("pirox") >= 0; }, 120s))
        << autre.ListeClient() << pirox.Sortie();
    // The program takes frames only from peers it knows: the identity it asked for at its start may
    // still wait in this side's socket, so it is posted now, before any frame.
    autre.SendIndentite(autre.HandleClient(autre.IndexClient("pirox")));
    // The reports written so far, each whole (it ends with its "liste" line).
    auto rapports = [&] {
        std::vector<std::string> r;
        const std::string t = LitFichier(tmp / "rapport.txt");
        for (size_t p = t.find("entrees"); p != std::string::npos;) {
            const size_t fin = t.find('\n', t.find("\nliste ", p) + 1);
            if (t.find("\nliste ", p) == std::string::npos || fin == std::string::npos) break;
            r.push_back(t.substr(p, fin + 1 - p));
            p = t.find("entrees", fin);
        }
        return r;
    };

    // Two curves sent: they join the document and its curve list.
    TCourbes_Pirox courbes(2);
    for (size_t i = 0; i < 2; ++i) {
        NomCourbeVersTableau("t", courbes[i].X.Nom);
        NomCourbeVersTableau(i == 0 ? "Ucap" : "Icap", courbes[i].Y.Nom);
        courbes[i].X.Unite = "s";
        courbes[i].Y.Unite = i == 0 ? "V" : "A";
        courbes[i].X.Data = {0, 0.1, 0.2};
        courbes[i].Y.Data = {1, 2, 3};
    }
    ASSERT_EQ(autre.Send_Custum(CompacteCourbes(courbes), 0, "pirox"), 0);
    ASSERT_TRUE(Attend(autre, [&] { return rapports().size() >= 1; }, 60s)) << pirox.Sortie();
    const std::string premier = rapports()[0];
    EXPECT_NE(premier.find("courbes 2\n"), std::string::npos) << premier;
    const size_t k = premier.find("carte ");
    ASSERT_NE(k, std::string::npos) << premier;
    const std::string carte = premier.substr(k, premier.find('\n', k) - k);
    EXPECT_NE(carte, "carte 0 pretee 0") << "le programme devrait tenir le boîtier simulé";
    EXPECT_NE(premier.find("pretee 0"), std::string::npos) << premier;

    // The card lent to this other program: released; given back: the same card again.
    const std::string nom = std::string(1, '\x07') + "PiroxBio";
    ASSERT_EQ(autre.Send_Custum(nom, 1, "pirox"), 0);
    ASSERT_TRUE(Attend(autre, [&] { return rapports().size() >= 2; }, 60s)) << pirox.Sortie();
    EXPECT_NE(rapports()[1].find("carte 0 pretee 1\n"), std::string::npos) << rapports()[1];
    ASSERT_EQ(autre.Send_Custum(nom, 2, "pirox"), 0);
    ASSERT_TRUE(Attend(autre, [&] { return rapports().size() >= 3; }, 60s)) << pirox.Sortie();
    EXPECT_NE(rapports()[2].find(carte + "\n"), std::string::npos) << rapports()[2];
    EXPECT_EQ(pirox.Attend(60s), 0) << pirox.Sortie();
}

// Two programs and one box: the second finds it busy while the first holds it, takes it once the
// first has lent it (a card-loan request in the second's name), records with it and lets it go at its
// end; the first, given the card back, records with it again.
TEST(InstancesPirox, LeSecondProgrammePrendLeBoitierQueLePremierPrete) {
    TDossierTemporaire tmp;
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    std::ofstream(tmp / "script1.txt") << "rapport\nattends pret 120\nrapport\nattends rendu 120\npresence\n"
                                          "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\nquitte\n";
    std::ofstream(tmp / "script2.txt") << "presence\nattends carte 120\npresence\n"
                                          "entrees 0\npoints 150\nte 1 ms\nacquisition\nrapport\nquitte\n";
    std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                              {"XDG_RUNTIME_DIR", tmp / "run"},
                                              {"XDG_CONFIG_HOME", tmp / "config"},
                                              {"XDG_DATA_HOME", tmp / "data"},
                                              {"XDG_CACHE_HOME", tmp / "cache"},
                                              {"HOME", tmp.Chemin()},
                                              {"PIROX_SCRIPT_PANNEAU", tmp / "script1.txt"},
                                              {"PIROX_SCRIPT_RAPPORT", tmp / "rapport1.txt"}};
    TProcessusTest premier(kPiroxInstances, {}, env, tmp.Chemin());
    TBroadCast autre(tmp / "run/pirox");
    autre.SetNomApplication("Temoin");
    autre.Loaded();
    ASSERT_TRUE(Attend(autre, [&] { return autre.IndexClient("pirox") >= 0; }, 120s))
        << autre.ListeClient() << premier.Sortie();
    autre.SendIndentite(autre.HandleClient(autre.IndexClient("pirox")));
    // The first program holds the box once its first report is written.
    ASSERT_TRUE(Attend(autre, [&] { return LitFichier(tmp / "rapport1.txt").find("\nliste ") != std::string::npos; },
                       120s))
        << premier.Sortie();
    const std::string debut = LitFichier(tmp / "rapport1.txt");
    EXPECT_NE(debut.find("pretee 0\n"), std::string::npos) << debut;

    env["PIROX_SCRIPT_PANNEAU"] = tmp / "script2.txt";
    env["PIROX_SCRIPT_RAPPORT"] = tmp / "rapport2.txt";
    TProcessusTest second(kPiroxInstances, {"/FNL:PiroxPro"}, env, tmp.Chemin());
    ASSERT_TRUE(Attend(autre, [&] { return autre.IndexClient("PiroxPro") >= 0; }, 120s))
        << autre.ListeClient() << second.Sortie();
    // Busy: the second program's card does not answer.
    ASSERT_TRUE(Attend(autre, [&] { return LitFichier(tmp / "rapport2.txt").find("presence ") != std::string::npos; },
                       120s))
        << second.Sortie();
    EXPECT_EQ(LitFichier(tmp / "rapport2.txt"), "presence 0\n");

    // Lent to the second program: the first releases the box, the second takes it and records.
    const std::string nom = std::string(1, '\x08') + "PiroxPro";
    ASSERT_EQ(autre.Send_Custum(nom, 1, "pirox"), 0);
    EXPECT_EQ(second.Attend(120s), 0) << second.Sortie();
    const std::string rapport2 = LitFichier(tmp / "rapport2.txt");
    EXPECT_NE(rapport2.find("presence 0\npresence 1\n"), std::string::npos) << rapport2;
    EXPECT_NE(rapport2.find("courbe 0 150 "), std::string::npos) << rapport2;
    EXPECT_NE(LitFichier(tmp / "rapport1.txt").find("pretee 1\n"), std::string::npos) << premier.Sortie();

    // Given back once the second has ended: the first takes the box again and records.
    ASSERT_EQ(autre.Send_Custum(nom, 2, "pirox"), 0);
    EXPECT_EQ(premier.Attend(120s), 0) << premier.Sortie();
    const std::string fin = LitFichier(tmp / "rapport1.txt");
    EXPECT_NE(fin.find("presence 1\n"), std::string::npos) << fin;
    EXPECT_NE(fin.find("courbe 0 200 "), std::string::npos) << fin;
}
