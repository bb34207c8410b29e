// The real program under Openbox, quit with the user's real Ctrl+Q (xdotool) once its script hands
// over ("utilisateur"), so that the hook answers no question: after a new document on the untouched
// program, and after each window opened and closed again with no other action (closed by a real key
// or a click on its close button, the language changed in the options), quitting asks nothing; after text typed by real keys in the
// notes or the calculation sheet, it asks. Under a window manager the windows are framed and moved
// after they show: none of that is a change of the document.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// How long a step may take before the test counts it as hung: only a hang fails.
constexpr auto kBorne = 300s;

class QuitterSansQuestionPirox : public TProgrammeGere {
protected:
    void SetUp() override {
        Outils = {"/usr/bin/xdotool", "/usr/bin/timeout"};
        TProgrammeGere::SetUp();
    }
    void AffichagePret(const std::string& display) override {
        display_ = display;
        TProgrammeGere::AffichagePret(display);
    }
    // The shell command running xdotool on the test's display (bounded, so that a --sync never hangs).
    std::string CommandeXdotool(const std::string& arguments) const {
        return "DISPLAY=" + display_ + " LC_ALL=C.UTF-8 exec /usr/bin/timeout 300 /usr/bin/xdotool " + arguments;
    }
    void Xdotool(const std::string& arguments) {
        const std::string c = CommandeXdotool(arguments) + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(c.c_str()), 0) << arguments;
    }
    // Sleeps until the report holds that line, woken by each write in the test's folder; false when
    // the program ended without it or after the bound.
    bool AttendLigne(const std::string& ligne) {
        const int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (in < 0 || inotify_add_watch(in, tmp.Chemin().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            ADD_FAILURE() << "inotify";
            if (in >= 0) ::close(in);
            return false;
        }
        const auto fin = std::chrono::steady_clock::now() + kBorne;
        auto present = [&] {
            return ("\n" + LitFichierTest(tmp / "rapport.txt")).find("\n" + ligne + "\n") != std::string::npos;
        };
        bool vu = present();
        while (!vu) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
            if (reste <= 0ms) break;
            pollfd p[2] = {{in, POLLIN, 0}, {fin_[0], POLLIN, 0}};
            const int n = ::poll(p, 2, static_cast<int>(reste.count()));
            char tampon[4096];
            while (::read(in, tampon, sizeof tampon) > 0) {
            }
            vu = present();
            if (n > 0 && p[1].revents) break;
        }
        ::close(in);
        return vu;
    }
    // A step of the user: once the report shows the line, the xdotool command in the window of that
    // title, made active and given the keyboard first (as the user's click does: keys sent before the
    // window manager has moved the focus would go elsewhere); then a file lets the script go on.
    // The keys are a command of their own, typed where the keyboard is: an xdotool command holding
    // the window a key closes stops on the closed window before it has released the keys, and the
    // keys left down (Alt, F4) spoil the next steps.
    // A work-plan window (plan: its title) is closed by a click on its title bar's close button,
    // where the report's line "fermeture" shows it.
    struct TPas {
        std::string ligne, titre, actions, plan;
    };
    struct TIssue {
        bool Etapes = false;
        bool Question = false;
    };
    std::string FichierPas(size_t i) const { return tmp / ("l" + std::to_string(lancement_) + "-pas" + std::to_string(i)); }

    // Runs the script while the user does the steps, then presses Ctrl+Q in the main window once the
    // script hands over; whether a question showed before the program ended (answered "Non" by the
    // keyboard, so that it ends). Returns the report.
    std::string LanceAvecUtilisateur(const std::string& script, const std::vector<TPas>& pas, TIssue& issue) {
        std::remove((tmp / "rapport.txt").c_str());
        EXPECT_EQ(::pipe2(fin_, O_CLOEXEC), 0);
        auto utilisateur = std::async(std::launch::async, [this, pas] {
            TIssue r;
            for (size_t i = 0; i < pas.size(); ++i) {
                if (!AttendLigne(pas[i].ligne)) return r;
                const std::string fenetre = Cherche("--name '" + pas[i].titre + "'");
                if (fenetre.empty()) return r;
                Active(fenetre);
                if (!pas[i].plan.empty()) {
                    const std::string l = DerniereLigne(LitFichierTest(tmp / "rapport.txt"), "fermeture " + pas[i].plan + " | ");
                    int x = 0, y = 0;
                    if (std::sscanf(l.c_str() + l.rfind(" | ") + 3, "%d %d", &x, &y) != 2) return r;
                    // The title bar takes a click on the button it saw the pointer move onto, and Qt
                    // drops a move to the point where the pointer was last: each click lands 3 pixels
                    // beside the one before, as a hand never comes back to the same pixel.
                    x += clics_++ % 2 ? 3 : -3;
                    Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
                }
                if (!pas[i].actions.empty()) Xdotool(pas[i].actions);
                std::ofstream(FichierPas(i));
            }
            if (!AttendLigne("utilisateur")) return r;
            r.Etapes = true;
            // The main window given an instance name of its own, so that a box (titled with the
            // program's name, as the main window is again while it closes) is told from it.
            const std::string principale = Cherche("--name '" + kPrincipale + "'");
            if (principale.empty()) return r;
            Xdotool("set_window --classname principale " + principale);
            Active(principale);
            Xdotool("key --clearmodifiers ctrl+q");
            r.Question = AttendQuestion();
            return r;
        });
        const std::string rapport = Lance(script, std::chrono::seconds(600), {}, "1366x768x24");
        EXPECT_EQ(::write(fin_[1], "f", 1), 1);
        issue = utilisateur.get();
        ::close(fin_[0]);
        ::close(fin_[1]);
        ++lancement_;
        return rapport;
    }
    // A box of the program shown before it ends: answered "Non" with the keyboard.
    bool AttendQuestion() {
        const std::string boite = Cherche("--all --name --classname '^pirox$'");
        if (boite.empty()) return false;
        Active(boite);
        Xdotool("key --clearmodifiers alt+n");
        return true;
    }
    // The window made active and given the keyboard, as the user's click does: keys sent before the
    // window manager has moved the focus would go elsewhere.
    void Active(const std::string& fenetre) {
        Xdotool("windowactivate --sync " + fenetre + " windowfocus --sync " + fenetre);
    }
    // The first window that matches once it shows; empty when the program has ended first. A search
    // stops on the X error of a window closed while it walks the windows: it then starts again.
    std::string Cherche(const std::string& criteres) {
        const std::string commande = CommandeXdotool("search --sync --onlyvisible " + criteres) + " 2>/dev/null";
        for (int essai = 0; essai < 50; ++essai) {
            int sortie[2];
            if (::pipe2(sortie, O_CLOEXEC) != 0) return {};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
            const char* argv[] = {"/bin/sh", "-c", commande.c_str(), nullptr};
            pid_t pid = -1;
            const bool lance = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
            ::close(sortie[1]);
            std::string fenetre;
            bool fini = !lance;
            if (lance) {
                // Until the search prints a window or ends, or the program has ended.
                pollfd p[2] = {{sortie[0], POLLIN, 0}, {fin_[0], POLLIN, 0}};
                for (;;) {
                    if (::poll(p, 2, -1) <= 0 || p[1].revents) {
                        fini = true;
                        break;
                    }
                    char tampon[64];
                    const ssize_t n = ::read(sortie[0], tampon, sizeof tampon);
                    if (n <= 0 || (fenetre.append(tampon, static_cast<size_t>(n)), fenetre.find('\n') != std::string::npos))
                        break;
                }
                ::kill(pid, SIGTERM);
                int etat = 0;
                ::waitpid(pid, &etat, 0);
                // The bound of the search itself: the window never showed.
                if (WIFEXITED(etat) && WEXITSTATUS(etat) == 124) fini = true;
            }
            ::close(sortie[0]);
            if (fenetre.find('\n') != std::string::npos) return fenetre.substr(0, fenetre.find('\n'));
            if (fini) return {};
        }
        ADD_FAILURE() << "xdotool search " << criteres;
        return {};
    }
    // The work-plan windows shown after a run on a new document (graph 1).
    static constexpr int kPlansDepart = 1;
    // The main window: the program's name, then the document's.
    static inline const std::string kPrincipale = "^pirox( - .*)?$";
    std::string display_;
    // Written once the program's run has ended.
    int fin_[2] = {-1, -1};
    int lancement_ = 0;
    int clics_ = 0;
};

TEST_F(QuitterSansQuestionPirox, OnlyAChangeOfTheDocumentAsksToSaveIt) {
    const std::string doc = tmp / "lecon.pirox";
    // Ctrl+N on the untouched program, then Ctrl+Q.
    {
        TIssue issue;
        const std::string r = LanceAvecUtilisateur("attends rendu 60\nmodifie\nmarque pret\nattends fichier " + FichierPas(0) +
                                                       " 300\nattends menus 20\nattends rendu 60\nmodifie\nutilisateur\n",
                                                   {{"marque pret", kPrincipale, "key --clearmodifiers ctrl+n", ""}}, issue);
        EXPECT_TRUE(issue.Etapes) << r;
        EXPECT_FALSE(issue.Question) << r;
        EXPECT_EQ(LignesDebutant(r, "question"), std::vector<std::string>{}) << r;
        EXPECT_EQ(LignesDebutant(r, "modifie"), std::vector<std::string>(2, "modifie 0")) << r;
    }
    // A document recorded and saved; then each window opened from its menu and closed by a real key
    // (a work-plan window by a click on its close button), the mosaic window left by Escape, the
    // language changed in the options: each window closed indeed, the document still as saved, and
    // Ctrl+Q asks nothing.
    {
        struct TFenetre {
            std::string menu, reglages, titre, actions, plan;
        };
        const TFenetre fenetres[] = {
            // Titles matched in ASCII: the server may hold them in another encoding.
            {"Fenêtres|Mosaïque", "", "^Mosa.*que$", "key --clearmodifiers Escape", ""},
            {"Fichier|Exportation", "", "^Export de courbes$", "key --clearmodifiers Escape", ""},
            {"Outils|Chronomètre", "", "^Chronom.*tre$", "key --clearmodifiers alt+F4", ""},
            {"Outils|Mesures Automatiques", "", "^Mesures Automatiques$", "key --clearmodifiers alt+F4", ""},
            // The work plan's windows inside the main window.
            {"Traitements|Tableur", "", kPrincipale, "", "Tableur"},
            {"Traitements|Feuille de Calculs", "", kPrincipale, "", "Feuille de Calculs"},
            {"Fenêtres|Afficheurs", "", kPrincipale, "", "Afficheurs"},
            {"Fenêtres|Nouvelle fenêtre", "", kPrincipale, "", "Fenêtre n°2"},
            {"Edition|Feuille de notes", "", "^Feuille de notes$", "key --clearmodifiers alt+F4", ""},
            // English chosen on the language page, confirmed by Enter.
            {"Outils|Options", "controle bsSkinListBoxCategorie 8\ncontrole RadioAnglais 1\n", "^Options",
             "key --clearmodifiers Return", ""},
        };
        std::string script = "entrees 0\npoints 20\nte 1 ms\nacquisition\nenregistre " + doc + "\nmodifie\nvisibles\n";
        std::vector<TPas> pas;
        for (size_t i = 0; i < std::size(fenetres); ++i) {
            const std::string etape = "marque etape " + std::to_string(i);
            script += "menu " + fenetres[i].menu + "\nattends rendu 60\n" + fenetres[i].reglages;
            if (!fenetres[i].plan.empty()) script += "fermeture " + fenetres[i].plan + "\n";
            script += etape + "\n";
            pas.push_back({etape, fenetres[i].titre, fenetres[i].actions, fenetres[i].plan});
            // The window closed (the key is served after the file is seen), then the document looked at.
            script += "attends fichier " + FichierPas(i) + " 300\nattends menus 20\nattends seule " +
                      std::to_string(kPlansDepart) + " 60\nattends rendu 60\nvisibles\nmodifie\n";
        }
        script += "utilisateur\n";
        TIssue issue;
        const std::string r = LanceAvecUtilisateur(script, pas, issue);
        EXPECT_TRUE(issue.Etapes) << r;
        EXPECT_FALSE(issue.Question) << r;
        EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
        EXPECT_EQ(LignesDebutant(r, "question"), std::vector<std::string>{}) << r;
        EXPECT_EQ(LignesDebutant(r, "modifie"), std::vector<std::string>(std::size(fenetres) + 1, "modifie 0")) << r;
        // Each window was closed indeed: the main window alone, with the work plan as after the save.
        EXPECT_EQ(LignesDebutant(r, "visibles"),
                  std::vector<std::string>(std::size(fenetres) + 1, "visibles " + std::to_string(kPlansDepart)))
            << r;
        // The language was changed indeed (English), for the next start.
        const std::string langue = tmp / "config/pirox/pirox.lng";
        EXPECT_NE(LitFichierTest(langue).find("1033"), std::string::npos);
        // Back to French for the next start, whose script names French menus.
        std::remove(langue.c_str());
    }
    // Text typed by real keys in the notes, then in the calculation sheet, each on the document just
    // saved: each is a change, and Ctrl+Q asks.
    {
        std::string script = "ouvre " + doc + "\nmodifie\n"
                             "menu Edition|Feuille de notes\nattends rendu 60\nmarque etape 0\n"
                             "attends fichier " + FichierPas(0) + " 300\nattends rendu 60\nmodifie\n"
                             "enregistre " + doc + "\nmodifie\n"
                             "menu Traitements|Feuille de Calculs\nattends rendu 60\nfocus bsSkinRichEditLigneCalcul\n"
                             "marque etape 1\nattends fichier " + FichierPas(1) + " 300\nattends rendu 60\n"
                             "valeur bsSkinRichEditLigneCalcul\nmodifie\nutilisateur\n";
        const std::vector<TPas> pas = {
            {"marque etape 0", "^Feuille de notes$", "type --delay 20 'Mesures du jour'", ""},
            {"marque etape 1", kPrincipale, "type --delay 20 'x = 2'", ""},
        };
        TIssue issue;
        const std::string r = LanceAvecUtilisateur(script, pas, issue);
        EXPECT_TRUE(issue.Etapes) << r;
        EXPECT_TRUE(issue.Question) << r;
        EXPECT_EQ(LignesDebutant(r, "modifie"), (std::vector<std::string>{"modifie 0", "modifie 1", "modifie 0", "modifie 1"}))
            << r;
        EXPECT_EQ(DerniereLigne(r, "valeur"), "valeur bsSkinRichEditLigneCalcul x = 2") << r;
    }
}

} // namespace
