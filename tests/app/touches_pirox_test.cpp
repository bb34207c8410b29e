// The real program under Xvfb with Openbox on the simulated Q7 box, its keys and clicks typed for real
// (xdotool; the script hook only starts the work and reports): Escape that closed a pop-up menu, or a
// press of it whose release went to another client, neither holds up nor stops the fit, the run or the
// derivative started next; Escape pressed during a fit, a run or the calculation sheet's loop still
// stops it, and the program answers afterwards.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <sstream>
#include <thread>

namespace {
using namespace std::chrono_literals;

constexpr int kTours = 40;
constexpr int kPointsCourse = 30000;
constexpr int kRepetitions = 100000000;
// Points of the curve of the long fit: a hyperbola fitted to constant values, whose parameters run off
// for the fit's 1000 steps, minutes on two million points unless Escape stops it.
constexpr int kPointsAjustement = 2000000;

class TouchesPirox : public TProgrammeGere {
protected:
    TouchesPirox() { Outils = {"/usr/bin/xdotool"}; }
    void AffichagePret(const std::string& display) override {
        TProgrammeGere::AffichagePret(display);
        std::lock_guard l(verrou_);
        display_ = display;
    }
    std::string Display() {
        std::lock_guard l(verrou_);
        return display_;
    }
    // xdotool with these arguments on the program's display; its output.
    std::string Xdotool(const std::vector<std::string>& arguments) {
        TProcessusTest p("/usr/bin/xdotool", arguments, {{"DISPLAY", Display()}}, tmp.Chemin());
        EXPECT_EQ(p.Attend(60s), 0) << p.Sortie();
        return p.Sortie();
    }
    std::string Rapport() { return LitFichierTest(tmp / "rapport.txt"); }
    // Waits until the report holds n lines starting with the text (a minute at most: only a program
    // that never gets there fails).
    bool AttendLignes(const std::string& debut, size_t n, std::chrono::milliseconds delai = 60s) {
        const auto fin = std::chrono::steady_clock::now() + delai;
        while (LignesDebutant(Rapport(), debut).size() < n) {
            if (std::chrono::steady_clock::now() > fin) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // The report's numbers after "<debut> | ".
    std::vector<int> Nombres(const std::string& debut) {
        std::vector<int> r;
        std::istringstream in(DerniereLigne(Rapport(), debut + " | ").substr(debut.size() + 3));
        for (int v; in >> v;)
            r.push_back(v);
        return r;
    }
    // Opens a pop-up menu by a click of that button at that point, then closes it by Escape typed on
    // the keyboard; both seen by the program.
    void MenuFermeParEchap(const std::string& fenetre, const std::string& x, const std::string& y,
                           const std::string& bouton) {
        const size_t ouverts = LignesDebutant(Rapport(), "popup montre").size();
        const size_t fermes = LignesDebutant(Rapport(), "popup cache").size();
        // The window active first; a click that went to the window manager instead is made again.
        bool ouvert = false;
        for (int essai = 0; essai < 6 && !ouvert; ++essai) {
            Xdotool({"windowactivate", "--sync", fenetre, "mousemove", "--sync", x, y, "click", bouton});
            ouvert = AttendLignes("popup montre", ouverts + 1, 10s);
        }
        ASSERT_TRUE(ouvert) << Rapport();
        Xdotool({"key", "Escape"});
        ASSERT_TRUE(AttendLignes("popup cache", fermes + 1)) << Rapport();
    }
    void Continue(const std::string& nom) { std::ofstream(tmp / nom) << "\n"; }
    // Escape typed on the keyboard once the work has started, again until the line that follows the
    // work is reported (each press after the start stops it).
    void EchapJusqua(const std::string& debut, const std::string& fin) {
        ASSERT_TRUE(AttendLignes(debut, 1)) << Rapport();
        for (int i = 0; i < 30 && !AttendLignes(fin, 1, 2s); ++i)
            Xdotool({"key", "Escape"});
        ASSERT_TRUE(AttendLignes(fin, 1)) << Rapport();
    }
    // Types the keys and clicks of the test while the program runs its script.
    void Pilote();

private:
    std::mutex verrou_;
    std::string display_;
};

// The three kinds of work, each started by the script once the keys are typed, each followed by a
// line that shows it ran on the curve of that many points.
std::string Travail(int genre) {
    switch (genre) {
    case 0: return "calcul 22\nmodelisation\n";
    case 1: return "acquisition\nrapport\n";
    default: return "calcul 6\ntraitement 6\n";
    }
}

TEST_F(TouchesPirox, EchapDUnMenuOuPerduNeBloqueNiNArreteLeTravailSuivant) {
    const std::string nom = kCourbeEntree0;
    // First a run with no input: refused with its reason.
    std::string script = "entrees\nacquisition\nentrees 0\npoints 200\nte 1 ms\nacquisition\n"
                         "menu Traitements|Modélisation\ndepose 22 " + nom + "\nmodele 12\n"
                         "menu Traitements|Calculs spécifiques|Dérivée\ndepose 6 " + nom + "\ncalcul 6\n"
                         "placement\nsuis popups\n";
    // Each round: a pop-up menu of the graph and the Fenêtres menu closed by Escape, then one kind of
    // work first, the others after it; the curve has 200 + round points from the round's run on.
    for (int t = 1; t <= kTours; ++t) {
        script += "points " + std::to_string(200 + t) + "\nvaleur tour" + std::to_string(t) + "\nattends fichier " +
                  (tmp / ("tour" + std::to_string(t))) + " 120\n";
        for (int k = 0; k < 3; ++k)
            script += Travail((t + k) % 3);
        script += "valeur fin" + std::to_string(t) + "\n";
    }
    // Then, for each kind of work: Escape pressed, its release sent to another client, the work started.
    script += "points 300\n";
    for (int genre : {1, 0, 2})
        script += "valeur perdu" + std::to_string(genre) + "\nattends fichier " +
                  (tmp / ("perdu" + std::to_string(genre))) + " 120\n" + Travail(genre) + "valeur finperdu" +
                  std::to_string(genre) + "\n";
    // The calculation sheet's long loop that Escape stops, started a second time meanwhile (which is
    // said, not ignored).
    script += "menu Traitements|Feuille de Calculs\nfeuille ligne x = 0\nfeuille ligne REPETER " +
              std::to_string(kRepetitions) + "\nfeuille ligne x = x+1\nfeuille ligne FIN\nfeuille ligne y = x\n"
              "fond feuille calcul\nmarque feuille encours\nfeuille calcul\nstatut\nattends menus 600\nfeuille\n"
              "marque feuille finie\n";
    // A long fit that Escape stops: the sheet makes its curve (the loop's lines replaced; the ramp's
    // abscissa "X" would have clashed with the loop's "x"); the fit is reported under way from inside
    // it, where the next lines run.
    script += "controle bsSkinRichEditLigneCalcul\nfeuille ligne t = rampe(1;11;" + std::to_string(kPointsAjustement) +
              ")\nfeuille ligne s = 2+0*t\nfeuille ligne s.x = t\nfeuille calcul\n"
              "depose 22 s\nmodele 18\ncontrole ComboBoxModeleUser a/(X-b)\nmodelisation champ a 1\n"
              "modelisation champ b -1\nfond calcul 22\nmodelisation encours\nattends menus 600\nmodelisation\n"
              "marque modelisation finie\n";
    // Last, a long run that Escape stops.
    script += "points " + std::to_string(kPointsCourse) + "\nacquisition fond\nvaleur encours\nattends fin 300\n"
              "rapport\nvaleur arrete\nquitte\n";

    std::string rapport;
    std::thread programme([&] { rapport = Lance(script, 1200s); });
    Pilote();
    // Whatever failed, the program is let go on to its end.
    for (int t = 1; t <= kTours; ++t)
        Continue("tour" + std::to_string(t));
    for (int g = 0; g < 3; ++g)
        Continue("perdu" + std::to_string(g));
    programme.join();

    // The run with no input is the only start refused, with a message.
    EXPECT_EQ(LignesDebutant(rapport, "message "), std::vector<std::string>{"message Aucune voie active"}) << rapport;
    auto entre = [&](const std::string& debut, const std::string& fin) {
        const size_t a = rapport.find("\n" + debut + " ");
        const size_t b = rapport.find("\n" + fin + " ");
        return a == std::string::npos || b == std::string::npos ? std::string() : rapport.substr(a, b - a);
    };
    auto modele = [&](int points) { return "modelisation visible | modele Sinus | source " + nom + " | resultat Modèle de " + nom + " " + std::to_string(points) + " "; };
    for (int t = 1; t <= kTours; ++t) {
        SCOPED_TRACE(t);
        const std::string tour = entre("valeur tour" + std::to_string(t), "valeur fin" + std::to_string(t));
        ASSERT_FALSE(tour.empty()) << rapport;
        EXPECT_NE(tour.find("\ncourbe 0 " + std::to_string(200 + t) + " " + nom + "\n"), std::string::npos) << tour;
        // The fit after the round's run is on its curve.
        const bool apresCourse = (1 - t % 3 + 3) % 3 < (3 - t % 3) % 3;
        EXPECT_NE(tour.find(modele(200 + t - (apresCourse ? 0 : 1))), std::string::npos) << tour;
        EXPECT_NE(tour.find("\ntraitement "), std::string::npos) << tour;
        EXPECT_EQ(tour.find("| resultat - |"), std::string::npos) << tour;
        // The Escape of the menus did not stop the fit either.
        EXPECT_EQ(tour.find(" | arret 1 | "), std::string::npos) << tour;
    }
    for (int genre : {1, 0, 2}) {
        SCOPED_TRACE(genre);
        const std::string perdu = entre("valeur perdu" + std::to_string(genre), "valeur finperdu" + std::to_string(genre));
        ASSERT_FALSE(perdu.empty()) << rapport;
        if (genre == 1) EXPECT_NE(perdu.find("\ncourbe 0 300 " + nom + "\n"), std::string::npos) << perdu;
        if (genre == 0) EXPECT_NE(perdu.find(modele(300)), std::string::npos) << perdu;
        if (genre == 0) EXPECT_NE(perdu.find(" | arret 0 | "), std::string::npos) << perdu;
        if (genre == 2) EXPECT_EQ(perdu.find("| resultat - |"), std::string::npos) << perdu;
    }
    // The fit under way when Escape was pressed, stopped by it with the parameters reached (no message).
    const std::string ajustement = entre("modelisation encours", "marque modelisation");
    ASSERT_FALSE(ajustement.empty()) << rapport;
    EXPECT_EQ(ajustement.find("\nmodelisation encours 1 | "), 0u) << ajustement;
    EXPECT_NE(ajustement.find("\nmodelisation visible | modele Modèle Utilisateur | source s | resultat Modèle de s "),
              std::string::npos)
        << ajustement;
    EXPECT_NE(ajustement.find(" | arret 1 | "), std::string::npos) << ajustement;

    // The sheet's loop stopped before its end, the line after it not run; its second start was said.
    EXPECT_EQ(DerniereLigne(rapport, "statut "), "statut La feuille de calculs est déjà en cours d'exécution")
        << rapport;
    std::string feuille;
    for (const std::string& l : LignesDebutant(rapport, "feuille "))
        if (l.find("| REPETER ") != std::string::npos) feuille = l;
    const std::string repeter = "REPETER " + std::to_string(kRepetitions) + " => REPETER : ";
    const size_t r = feuille.find(repeter);
    ASSERT_NE(r, std::string::npos) << feuille;
    const long tours = std::atol(feuille.c_str() + r + repeter.size());
    EXPECT_GT(tours, 0) << feuille;
    EXPECT_LT(tours, kRepetitions) << feuille;
    EXPECT_NE(feuille.find("| y = x => "), std::string::npos) << feuille;
    EXPECT_EQ(feuille.find("| y = x => y"), std::string::npos) << feuille;

    const std::string course = entre("valeur encours", "valeur arrete");
    const size_t p = course.find("\ncourbe 0 ");
    ASSERT_NE(p, std::string::npos) << rapport;
    const int points = std::atoi(course.c_str() + p + 10);
    EXPECT_GT(points, 0) << course;
    EXPECT_LT(points, kPointsCourse) << course;
}

void TouchesPirox::Pilote() {
    ASSERT_TRUE(AttendLignes("valeur tour1 ", 1, 300s)) << Rapport();
    const std::vector<int> fenetres = Nombres("barre Fenêtres");
    ASSERT_EQ(fenetres.size(), 2u) << Rapport();
    // The largest graph window: graph 1, beside the work plan's small ones.
    std::vector<int> graphe;
    for (const std::string& l : LignesDebutant(Rapport(), "graphe | ")) {
        std::istringstream in(l.substr(9));
        std::vector<int> g(4);
        in >> g[0] >> g[1] >> g[2] >> g[3];
        if (in && (graphe.empty() || g[2] * g[3] > graphe[2] * graphe[3])) graphe = g;
    }
    ASSERT_EQ(graphe.size(), 4u) << Rapport();
    // A point of graph 1 under no other window.
    std::vector<std::array<int, 4>> dessus;
    for (const std::string& l : LignesDebutant(Rapport(), "placement ")) {
        std::istringstream in(l.substr(10));
        std::string n;
        std::array<int, 4> r{};
        in >> n >> r[0] >> r[1] >> r[2] >> r[3];
        dessus.push_back(r);
    }
    int gx = -1, gy = -1;
    for (int i = 1; i < 8 && gx < 0; ++i)
        for (int j = 1; j < 8 && gx < 0; ++j) {
            const int x = graphe[0] + graphe[2] * i / 8, y = graphe[1] + graphe[3] * j / 8;
            bool couvert = false;
            for (const auto& r : dessus)
                couvert = couvert || (x >= r[0] - 5 && x < r[0] + r[2] + 5 && y >= r[1] - 5 && y < r[1] + r[3] + 5);
            if (!couvert) gx = x, gy = y;
        }
    ASSERT_GE(gx, 0) << Rapport();
    const std::string fenetre = Xdotool({"search", "--onlyvisible", "--name", "^pirox"});
    const std::string racine = Xdotool({"search", "--maxdepth", "0", "--name", ""});
    ASSERT_FALSE(fenetre.empty());
    ASSERT_FALSE(racine.empty());
    const std::string principale = fenetre.substr(0, fenetre.find('\n'));

    for (int t = 1; t <= kTours; ++t) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(AttendLignes("valeur tour" + std::to_string(t) + " ", 1)) << Rapport();
        ASSERT_NO_FATAL_FAILURE(MenuFermeParEchap(principale, std::to_string(gx), std::to_string(gy), "3"));
        ASSERT_NO_FATAL_FAILURE(MenuFermeParEchap(principale, std::to_string(fenetres[0]), std::to_string(fenetres[1]), "1"));
        Continue("tour" + std::to_string(t));
        // Every work started and ended: none froze the program.
        ASSERT_TRUE(AttendLignes("valeur fin" + std::to_string(t) + " ", 1)) << Rapport();
    }

    for (int genre : {1, 0, 2}) {
        SCOPED_TRACE(genre);
        ASSERT_TRUE(AttendLignes("valeur perdu" + std::to_string(genre) + " ", 1)) << Rapport();
        // Pressed in the program's window, released with the keyboard given to the desktop under the
        // pointer (the window manager's title bar), then the program's window active again.
        Xdotool({"windowactivate", "--sync", principale, "mousemove", "--sync", std::to_string(gx), "5", "keydown",
                 "Escape", "windowfocus", racine.substr(0, racine.find('\n')), "keyup", "Escape", "windowactivate",
                 "--sync", principale, "mousemove", "--sync", std::to_string(gx), std::to_string(gy)});
        Continue("perdu" + std::to_string(genre));
        ASSERT_TRUE(AttendLignes("valeur finperdu" + std::to_string(genre) + " ", 1)) << Rapport();
    }

    // Escape during the sheet's loop, the fit and the run stops each. The fit's curve is made and the
    // fit started first (a minute or more on a busy machine); the fit says it is under way before the
    // key is typed, once: a second press during its end would be a request for nothing.
    ASSERT_NO_FATAL_FAILURE(EchapJusqua("marque feuille encours", "marque feuille finie"));
    ASSERT_TRUE(AttendLignes("modelisation encours ", 1, 600s)) << Rapport();
    ASSERT_EQ(DerniereLigne(Rapport(), "modelisation encours ").rfind("modelisation encours 1 ", 0), 0u) << Rapport();
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(AttendLignes("marque modelisation finie", 1, 600s)) << Rapport();
    ASSERT_NO_FATAL_FAILURE(EchapJusqua("valeur encours ", "valeur arrete "));
}
} // namespace
