// The real program under Openbox, quit with the user's real Ctrl+Q (xdotool) once its script hands
// over ("utilisateur"), so that the hook answers no question: after a new document on the untouched
// program, after each window opened and closed again with no other action (closed by a real key), the
// mosaic window closed by Escape, quitting asks nothing (that a real change asks is checked through
// the hook by the save question's own test). Under a window manager the windows are framed and moved
// after they show: none of that is a change of the document.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

class QuitterSansQuestionPirox : public TProgrammeGere {
protected:
    void SetUp() override {
        Outils = {"/usr/bin/xdotool"};
        TProgrammeGere::SetUp();
    }
    void AffichagePret(const std::string& display) override {
        display_ = display;
        TProgrammeGere::AffichagePret(display);
    }
    // What xdotool printed (its exit code in code).
    std::string Xdotool(const std::string& arguments, int* code = nullptr) {
        const std::string commande = "DISPLAY=" + display_ + " LC_ALL=C.UTF-8 /usr/bin/xdotool " + arguments + " 2>/dev/null";
        std::string sortie;
        if (FILE* f = ::popen(commande.c_str(), "r")) {
            char tampon[512];
            while (const size_t n = std::fread(tampon, 1, sizeof tampon, f)) sortie.append(tampon, n);
            const int r = ::pclose(f);
            if (code) *code = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
        }
        return sortie;
    }
    // Waits asleep until the report holds that line (a minute at most: only a hang fails).
    bool AttendLigne(const std::string& ligne) {
        for (int i = 0; i < 1200; ++i) {
            if (("\n" + LitFichierTest(tmp / "rapport.txt")).find("\n" + ligne + "\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // A message box of the program shows beside its main window (both named after the program).
    bool BoiteVisible() {
        const std::string ids = Xdotool("search --onlyvisible --name '" + kPrincipale + "'");
        return std::count(ids.begin(), ids.end(), '\n') >= 2;
    }
    // The user's real keys in a window of the program: the one of that title (a regular expression)
    // made active first, as the user's click does.
    void Touches(const std::string& titre, const std::string& touches) {
        Xdotool("search --onlyvisible --name '" + titre + "' windowactivate --sync key --clearmodifiers " + touches);
    }
    // The keys typed once the report shows each step's line (a file "pas<i>" lets the script's
    // "attends fichier" go on after it); then Ctrl+Q in the main window once the script hands over. A
    // question box shown then is counted and answered "Non" by the keyboard, so that the program ends.
    struct TPas {
        std::string ligne, titre, touches;
    };
    std::future<bool> Utilisateur(std::vector<TPas> pas) {
        fini_ = false;
        return std::async(std::launch::async, [this, pas] {
            for (size_t i = 0; i < pas.size(); ++i) {
                if (!AttendLigne(pas[i].ligne)) return false;
                Touches(pas[i].titre, pas[i].touches);
                std::ofstream(tmp / ("pas" + std::to_string(i)));
            }
            if (!AttendLigne("utilisateur")) return false;
            Touches(kPrincipale, "ctrl+q");
            bool question = false;
            // Until the program has ended, or its question has shown.
            for (int i = 0; i < 1200 && !question && !fini_; ++i) {
                question = BoiteVisible();
                if (!question) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // The box is the active window.
            if (question) Xdotool("key --clearmodifiers alt+n");
            return question;
        });
    }
    // The main window: the program's name, then the document's.
    static inline const std::string kPrincipale = "^pirox( - .*)?$";
    std::string display_;
    // The program's run has ended.
    std::atomic<bool> fini_{false};
};

TEST_F(QuitterSansQuestionPirox, OnlyAChangeOfTheDocumentAsksToSaveIt) {
    const std::string doc = tmp / "lecon.pirox";
    // Ctrl+N on the untouched program, then Ctrl+Q.
    {
        auto questions = Utilisateur({{"marque pret", kPrincipale, "ctrl+n"}});
        const std::string r = Lance("attends rendu 60\nmodifie\nmarque pret\n"
                                    "attends fichier " + (tmp / "pas0") + " 120\nattends menus 20\nmodifie\nutilisateur\n",
                                    std::chrono::seconds(300), {}, "1366x768x24");
        fini_ = true;
        EXPECT_FALSE(questions.get()) << r;
        EXPECT_EQ(LignesDebutant(r, "modifie"), std::vector<std::string>(2, "modifie 0")) << r;
    }
    // A document recorded and saved; then each window opened from its menu and closed by a real key,
    // the mosaic window left by Escape: the document is still as saved, and Ctrl+Q asks nothing.
    {
        struct Fenetre {
            const char* menu;
            std::string titre;
            const char* touche;
        };
        const Fenetre fenetres[] = {
            // Titles matched in ASCII: the server may hold them in another encoding.
            {"Fenêtres|Mosaïque", "^Mosa.*que$", "Escape"},
            {"Fichier|Exportation", "^Export de courbes$", "Escape"},
            {"Outils|Chronomètre", "^Chronom.*tre$", "alt+F4"},
            {"Outils|Mesures Automatiques", "^Mesures Automatiques$", "alt+F4"},
            // The work plan's windows inside the main window: the one just opened is the active one.
            {"Traitements|Tableur", kPrincipale, "ctrl+F4"},
            {"Traitements|Feuille de Calculs", kPrincipale, "ctrl+F4"},
            {"Fenêtres|Afficheurs", kPrincipale, "ctrl+F4"},
            {"Edition|Feuille de notes", "^Feuille de notes$", "alt+F4"},
        };
        std::string script = "entrees 0\npoints 20\nte 1 ms\nacquisition\nenregistre " + doc + "\nmodifie\n";
        std::vector<TPas> pas;
        for (size_t i = 0; i < std::size(fenetres); ++i) {
            const std::string etape = "marque etape " + std::to_string(i);
            script += std::string("menu ") + fenetres[i].menu + "\nattends rendu 60\n" + etape + "\n";
            pas.push_back({etape, fenetres[i].titre, fenetres[i].touche});
            script += "attends fichier " + (tmp / ("pas" + std::to_string(i))) + " 120\nattends rendu 60\nmodifie\n";
        }
        script += "utilisateur\n";
        auto questions = Utilisateur(pas);
        const std::string r = Lance(script, std::chrono::seconds(600), {}, "1366x768x24");
        fini_ = true;
        EXPECT_FALSE(questions.get()) << r;
        EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
        EXPECT_EQ(LignesDebutant(r, "modifie"), std::vector<std::string>(std::size(fenetres) + 1, "modifie 0")) << r;
    }
}

} // namespace
