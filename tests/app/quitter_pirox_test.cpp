// Quitting the real program ends its process whatever runs, and a new start follows: quit during a run
// and during a document's reading, then start again; a running copy stopped by SIGSTOP does not
// hold a new start back. The copies share one display with a window manager.
#include "../chemins_construction.h"
#include "tests/app/programme_scripte.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sys/inotify.h>

namespace {
using namespace std::chrono_literals;

const std::string kXdotool = "/usr/bin/xdotool";
const std::string kSansReponse = "pirox est déjà en cours d'exécution mais ne répond pas : une nouvelle copie démarre";

class QuitterPirox : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TAffichageVirtuel::Installe()) GTEST_SKIP() << "Xvfb absent";
        for (const std::string& outil : {std::string("/usr/bin/openbox"), kXdotool})
            if (access(outil.c_str(), X_OK) != 0) GTEST_SKIP() << outil << " absent";
        ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
        ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
        affichage = std::make_unique<TAffichageVirtuel>();
        ASSERT_FALSE(affichage->Display().empty()) << affichage->Sortie();
        gestionnaire = LanceOpenbox(affichage->Display(), tmp);
        ASSERT_TRUE(gestionnaire);
    }
    void TearDown() override {
        gestionnaire.reset();
        affichage.reset();
    }

    // A copy of the program running that script; its report is the file "<nom>.txt".
    std::unique_ptr<TProcessusTest> Lance(const std::string& nom, const std::string& script) {
        std::ofstream(tmp / (nom + ".script")) << script;
        return std::make_unique<TProcessusTest>(
            kPirox, std::vector<std::string>{},
            std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", tmp / "run"},
                                               {"XDG_CONFIG_HOME", tmp / "config"},
                                               {"XDG_DATA_HOME", tmp / "data"},
                                               {"HOME", tmp.Chemin()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"DISPLAY", affichage->Display()},
                                               {"PIROX_SCRIPT_PANNEAU", tmp / (nom + ".script")},
                                               {"PIROX_SCRIPT_RAPPORT", tmp / (nom + ".txt")}},
            tmp.Chemin());
    }

    // The report's first line beginning with that text, once the program wrote it (empty when it did
    // not within the bound): woken by each write to the folder.
    std::string AttendRapport(const std::string& nom, const std::string& debut, TProcessusTest& p) {
        const int surveille = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(surveille, tmp.Chemin().c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
        const auto limite = std::chrono::steady_clock::now() + 300s;
        std::string ligne;
        for (;;) {
            ligne = LignesDebutant(LitFichierTest(tmp / (nom + ".txt")), debut).empty()
                        ? std::string()
                        : LignesDebutant(LitFichierTest(tmp / (nom + ".txt")), debut).front();
            if (!ligne.empty() || std::chrono::steady_clock::now() >= limite || p.Attend(0ms) != -1) break;
            pollfd pf{surveille, POLLIN, 0};
            poll(&pf, 1, 1000);
            char tampon[4096];
            while (read(surveille, tampon, sizeof(tampon)) > 0) {
            }
        }
        close(surveille);
        return ligne;
    }

    int Xdotool(const std::vector<std::string>& arguments, std::string* sortie = nullptr) {
        TProcessusTest x(kXdotool, arguments, {{"DISPLAY", affichage->Display()}}, tmp.Chemin());
        const int code = x.Attend(60000ms);
        if (sortie) *sortie = x.Sortie();
        return code;
    }

    // The user closes the main window as the window manager offers (Alt+F4 on the active window); the
    // caption comes from the report's "ping" line.
    void FermeParLeGestionnaire(TProcessusTest& p, const std::string& ping) {
        const std::string titre = ping.substr(ping.find(" | ") + 3);
        const std::string motif = "^" + std::regex_replace(titre, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "$";
        std::string id;
        ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(p.Pid()), "--name", motif}, &id), 0)
            << motif;
        id = id.substr(0, id.find('\n'));
        ASSERT_FALSE(id.empty());
        ASSERT_EQ(Xdotool({"windowactivate", "--sync", id}), 0);
        ASSERT_EQ(Xdotool({"key", "--clearmodifiers", "alt+F4"}), 0);
    }

    // Ended as a program ends: code 0, no sanitizer report.
    static void AttendFin(TProcessusTest& p, const std::string& cas) {
        EXPECT_EQ(p.Attend(300000ms), 0) << cas << "\n" << p.Sortie();
        EXPECT_EQ(p.Sortie().find("Sanitizer"), std::string::npos) << cas << "\n" << p.Sortie();
    }

    TDossierTemporaire tmp;
    std::unique_ptr<TAffichageVirtuel> affichage;
    std::unique_ptr<TProcessusTest> gestionnaire;
};

// Each copy is started while the one before has just ended: it opens its window (its script runs).
TEST_F(QuitterPirox, QuitEndsTheProcessWhateverRunsAndANewStartFollows) {
    // The unsaved work is not kept ("non" to the closing question, queued once the work runs).
    struct TCas {
        const char* Nom;
        std::string Script;
        bool ParLeMenu;     // "Quitter" from the menu within the work, else the window manager's close
        const char* Ligne;  // the report's line written during the work
        const char* Preuve; // and what it shows of the work
    };
    const std::string document = tmp / "lu.pirox";
    const std::vector<TCas> cas = {
        {"course", "entrees 0\npoints 30000\nte 20 ms\nacquisition fond\nstatut\nreponse non\nping\nattends fin 600\n",
         false, "statut", "Acquisition en cours"},
        {"lecture",
         "entrees 0\npoints 200\nte 1 ms\nacquisition\nenregistre " + document +
             "\nlecture retiens\nouvre fond " + document + "\nlecture attends\nreponse non\nping\nmenu Fichier|Quitter\nlecture lache\n"
             "attends menus 600\n",
         true, "ping", "ping lecture 1"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto p = Lance(c.Nom, c.Script);
        const std::string ping = AttendRapport(c.Nom, "ping", *p);
        ASSERT_FALSE(ping.empty()) << p->Sortie();
        if (!c.ParLeMenu) FermeParLeGestionnaire(*p, ping);
        AttendFin(*p, c.Nom);
        // The work was under way when the user quit.
        EXPECT_NE(AttendRapport(c.Nom, c.Ligne, *p).find(c.Preuve), std::string::npos)
            << LitFichierTest(tmp / (std::string(c.Nom) + ".txt"));
    }

    // A copy stopped by SIGSTOP answers nothing: the next start says so and opens its own window.
    const std::string libere = tmp / "libere";
    auto arretee = Lance("arretee", "ping\nattends fichier " + libere + " 600\nquitte\n");
    ASSERT_FALSE(AttendRapport("arretee", "ping", *arretee).empty()) << arretee->Sortie();
    ASSERT_EQ(kill(arretee->Pid(), SIGSTOP), 0);
    auto seule = Lance("seule", "ping\nquitte\n");
    EXPECT_FALSE(AttendRapport("seule", "ping", *seule).empty()) << seule->Sortie();
    AttendFin(*seule, "seule");
    EXPECT_NE(seule->Sortie().find(kSansReponse), std::string::npos) << seule->Sortie();
    EXPECT_NE(LitFichierTest(tmp / "seule.txt").find(kSansReponse), std::string::npos)
        << LitFichierTest(tmp / "seule.txt");
    // The stopped copy runs again and quits as asked.
    ASSERT_EQ(kill(arretee->Pid(), SIGCONT), 0);
    std::ofstream(libere) << "";
    AttendFin(*arretee, "arretee");
}

} // namespace
