// The real program's work plan under Xvfb, with a window manager running and without one: every
// work-plan window maximised then restored in turn (also after reopening a saved document), the
// windows the menus and the icon bar open shown in front with their tab, "Nouvelle fenêtre" following
// the number of graphs, and the program's icon in the title bars.
#include "tests/app/programme_scripte.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string> kFenetres = {"Fenêtre n°1", "Fenêtre n°2", "Tableur", "Afficheurs",
                                            "Feuille de Calculs"};

// One "plan" line of the report.
struct TLignePlan {
    std::string Titre, Rectangle, Etat;
    int Visible = -1, Dessus = -1, Active = -1, Onglet = -2, Courant = -1, Icone = -2;
};

// The windows of each "plan" report, in report order.
std::vector<std::map<std::string, TLignePlan>> Plans(const std::string& rapport) {
    std::vector<std::map<std::string, TLignePlan>> r;
    std::istringstream in(rapport);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("plans ", 0) == 0) r.emplace_back();
        if (l.rfind("plan ", 0) != 0 || r.empty()) continue;
        std::vector<std::string> champs;
        std::string reste = l.substr(5);
        for (size_t p; (p = reste.find(" | ")) != std::string::npos; reste = reste.substr(p + 3)) champs.push_back(reste.substr(0, p));
        champs.push_back(reste);
        if (champs.size() < 8) continue;
        TLignePlan p;
        p.Titre = champs[0];
        p.Rectangle = champs[1];
        p.Etat = champs[2];
        std::sscanf(champs[3].c_str(), "visible %d", &p.Visible);
        std::sscanf(champs[4].c_str(), "dessus %d", &p.Dessus);
        std::sscanf(champs[5].c_str(), "active %d", &p.Active);
        std::sscanf(champs[6].c_str(), "onglet %d courant %d", &p.Onglet, &p.Courant);
        std::sscanf(champs[7].c_str(), "icone %d", &p.Icone);
        r.back()[p.Titre] = p;
    }
    return r;
}

class PlanEtatsPirox : public TProgrammeGere, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AvecGestionnaire = GetParam();
        TProgrammeGere::SetUp();
    }

    // The script opening the five windows (two graphs, the spreadsheet, the displays, the calculation
    // sheet) and tiling them.
    static std::string Ouverture() {
        return "menu Fenêtres|Nouvelle fenêtre\n"
               "menu Traitements|Tableur\n"
               "menu Fenêtres|Afficheurs\n"
               "menu Traitements|Feuille de Calculs\n"
               "attends menus 60\n"
               "menu Fenêtres|Mosaïque Auto\n"
               "attends menus 60\n";
    }
    // Each window maximised, then restored, the plan reported before and after each change.
    static std::string Cycle() {
        std::string s = "principale\nplan\n";
        for (const std::string& t : kFenetres) s += "etat " + t + " max\nplan\netat " + t + " normal\nplan\n";
        return s;
    }
    // Checks the reports of a cycle: each window maximised on top and active, then restored to its
    // place; the others untouched throughout.
    void VerifieCycle(const std::string& rapport) {
        const auto plans = Plans(rapport);
        ASSERT_GE(plans.size(), 1 + 2 * kFenetres.size()) << rapport;
        const size_t debut = 0;
        const auto& depart = plans[debut];
        ASSERT_EQ(depart.size(), kFenetres.size()) << rapport;
        for (const std::string& t : kFenetres) {
            ASSERT_EQ(depart.count(t), 1u) << t << '\n' << rapport;
            EXPECT_EQ(depart.at(t).Etat, "normal") << t;
            EXPECT_EQ(depart.at(t).Visible, 1) << t;
        }
        for (size_t k = 0; k < kFenetres.size(); ++k) {
            const std::string& t = kFenetres[k];
            const auto& maxi = plans[debut + 1 + 2 * k];
            const auto& rendu = plans[debut + 2 + 2 * k];
            ASSERT_EQ(maxi.size(), kFenetres.size()) << t << '\n' << rapport;
            ASSERT_EQ(rendu.size(), kFenetres.size()) << t << '\n' << rapport;
            EXPECT_EQ(maxi.at(t).Etat, "max") << t << '\n' << rapport;
            EXPECT_EQ(maxi.at(t).Dessus, 1) << t;
            EXPECT_EQ(maxi.at(t).Active, 1) << t;
            EXPECT_EQ(rendu.at(t).Etat, "normal") << t << '\n' << rapport;
            EXPECT_EQ(rendu.at(t).Rectangle, depart.at(t).Rectangle) << t << '\n' << rapport;
            for (const std::string& autre : kFenetres) {
                if (autre == t) continue;
                EXPECT_EQ(maxi.at(autre).Etat, "normal") << t << " / " << autre;
                EXPECT_EQ(maxi.at(autre).Rectangle, depart.at(autre).Rectangle) << t << " / " << autre << '\n' << rapport;
                EXPECT_EQ(rendu.at(autre).Etat, "normal") << t << " / " << autre;
                EXPECT_EQ(rendu.at(autre).Rectangle, depart.at(autre).Rectangle) << t << " / " << autre;
                EXPECT_EQ(rendu.at(autre).Visible, 1) << t << " / " << autre;
            }
        }
    }
};

TEST_P(PlanEtatsPirox, EachWindowMaximisedThenRestoredAlsoAfterReopening) {
    const std::string doc = tmp / "plan.pirox";
    const auto delai = std::chrono::seconds(240);
    const std::string r = Lance(Ouverture() + Cycle() + "principale normal\nprincipale max\nplan\nenregistre " + doc +
                                    "\nquitte\n",
                                delai);
    VerifieCycle(r);
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    // With a window manager the main window has a frame of its own around it.
    const std::string principale = DerniereLigne(r, "principale ");
    int x = 0, y = 0, w = 0, h = 0, cx = 0, cy = 0, cw = 0, ch = 0;
    ASSERT_EQ(std::sscanf(principale.c_str(), "principale %d %d %d %d | cadre %d %d %d %d", &x, &y, &w, &h, &cx, &cy,
                          &cw, &ch),
              8)
        << r;
    if (GetParam())
        EXPECT_GT(ch, h) << r;
    else
        EXPECT_EQ(ch, h) << r;
    // The main window maximised again by the manager leaves the plan's windows as they were.
    const auto plans = Plans(r);
    ASSERT_FALSE(plans.empty());
    for (const std::string& t : kFenetres) {
        ASSERT_EQ(plans.back().count(t), 1u) << t << '\n' << r;
        EXPECT_EQ(plans.back().at(t).Etat, "normal") << t;
        EXPECT_EQ(plans.back().at(t).Visible, 1) << t;
    }

    const std::string relu = Lance("reponse non\nouvre " + doc + "\n" + Cycle() + "quitte\n", delai);
    EXPECT_EQ(relu.find("message "), std::string::npos) << relu;
    VerifieCycle(relu);
}

INSTANTIATE_TEST_SUITE_P(GestionnaireDeFenetres, PlanEtatsPirox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Openbox" : "Aucun"; });

// Every menu item and icon-bar button that opens a work-plan window: the window shown, on top of
// the work area, active and with its selected tab, whether it was closed or behind another.
class PlanOuverturePirox : public TProgrammeScripte {};

TEST_F(PlanOuverturePirox, MenusAndIconsBringTheirWindowInFront) {
    struct TCas {
        std::string Ligne, Titre;
    };
    // An empty title: the next graph window.
    const std::vector<TCas> menus = {
        {"menu Fenêtres|Afficheurs", "Afficheurs"},
        {"menu Traitements|Tableur", "Tableur"},
        {"menu Traitements|Feuille de Calculs", "Feuille de Calculs"},
        {"menu Fenêtres|Nouvelle fenêtre", ""},
    };
    // The calculation sheet's button is locked in every edition: its menu item is its only way.
    const std::vector<TCas> icones = {
        {"icone TB_Afficheurs", "Afficheurs"},
        {"icone TB_Tableur", "Tableur"},
        {"icone TB_NouvelleFenetre", ""},
    };
    // First opened by one, then brought back in front by the other.
    for (const bool menusDabord : {true, false}) {
        SCOPED_TRACE(menusDabord ? "menus first" : "icons first");
        std::vector<TCas> cas = menusDabord ? menus : icones;
        const std::vector<TCas>& suite = menusDabord ? icones : menus;
        cas.insert(cas.end(), suite.begin(), suite.end());
        int graphe = 1;
        for (TCas& c : cas)
            if (c.Titre.empty()) c.Titre = "Fenêtre n°" + std::to_string(++graphe);
        // Each action after the first graph was clicked in front, so that each window has to come forward.
        std::string script;
        for (const TCas& c : cas) script += "etat Fenêtre n°1 normal\n" + c.Ligne + "\nattends menus 60\nplan\n";
        script += "quitte\n";
        const std::string r = Lance(script, std::chrono::seconds(180));
        EXPECT_EQ(r.find(": "), std::string::npos) << r;
        const auto plans = Plans(r);
        ASSERT_EQ(plans.size(), cas.size()) << r;
        for (size_t k = 0; k < cas.size(); ++k) {
            const std::string& t = cas[k].Titre;
            ASSERT_EQ(plans[k].count(t), 1u) << cas[k].Ligne << '\n' << r;
            const TLignePlan& p = plans[k].at(t);
            EXPECT_EQ(p.Visible, 1) << cas[k].Ligne;
            EXPECT_EQ(p.Dessus, 1) << cas[k].Ligne;
            EXPECT_EQ(p.Active, 1) << cas[k].Ligne;
            EXPECT_GE(p.Onglet, 0) << cas[k].Ligne;
            EXPECT_EQ(p.Courant, 1) << cas[k].Ligne;
            // The program's icon in its title bar.
            EXPECT_GT(p.Icone, 0) << cas[k].Ligne;
        }
    }
}

// "Nouvelle fenêtre" is disabled while four graphs are shown and enabled again at three.
TEST_F(PlanOuverturePirox, NewWindowFollowsTheNumberOfGraphs) {
    const std::string r = Lance("item Fenêtres|Nouvelle fenêtre\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "attends menus 60\n"
                                "item Fenêtres|Nouvelle fenêtre\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "attends menus 60\n"
                                "item Fenêtres|Nouvelle fenêtre\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "ferme Fenêtre n°2\n"
                                "item Fenêtres|Nouvelle fenêtre\n"
                                "menu Fenêtres|Nouvelle fenêtre\n"
                                "attends menus 60\n"
                                "item Fenêtres|Nouvelle fenêtre\n"
                                "quitte\n",
                                std::chrono::seconds(120));
    const auto etats = LignesDebutant(r, "item Fenêtres|Nouvelle fenêtre : ");
    ASSERT_EQ(etats.size(), 5u) << r;
    EXPECT_EQ(etats[0], "item Fenêtres|Nouvelle fenêtre : visible activé") << r;
    EXPECT_EQ(etats[1], "item Fenêtres|Nouvelle fenêtre : visible activé") << r;
    EXPECT_EQ(etats[2], "item Fenêtres|Nouvelle fenêtre : visible désactivé") << r;
    EXPECT_EQ(etats[3], "item Fenêtres|Nouvelle fenêtre : visible activé") << r;
    EXPECT_EQ(etats[4], "item Fenêtres|Nouvelle fenêtre : visible désactivé") << r;
    // A click at four graphs does nothing: no "limited to four" error.
    EXPECT_NE(r.find("menu Fenêtres|Nouvelle fenêtre : désactivé"), std::string::npos) << r;
    EXPECT_EQ(r.find("limité"), std::string::npos) << r;
}

// A reopened one-graph document, at 1366×768 and 1600×900, in French and in English, under Openbox:
// the spreadsheet, the displays and the calculation sheet opened from their icons (the sheet from its
// menu item, its only way) and then brought back from their tabs each lie inside the work area, on
// top, active, their tab selected; a click into any window's contents (a spreadsheet cell, a graph's
// pane) selects that window's tab; the graph's own "Nouvelle Fenêtre" is disabled at four graphs.
struct TCasRouvert {
    const char* Nom;
    const char* Langue; // code of the language file
    const char* Ecran;
    const char* Graphe; // window titles in that language
    const char* Tableur;
    const char* Afficheurs;
    const char* Feuille;
    const char* MenuFeuille;
};

class PlanRouvertPirox : public TProgrammeGere, public ::testing::WithParamInterface<TCasRouvert> {};

TEST_P(PlanRouvertPirox, WindowsOpenInsideTheWorkAreaWithTheirTab) {
    const TCasRouvert& c = GetParam();
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.Langue << "\r\n";
    const std::string g1 = std::string(c.Graphe) + "1";
    const std::string doc = tmp / "un.pirox";
    // Each step: its line, then the background and the plan reported.
    std::vector<std::pair<std::string, std::string>> etapes = {
        {"icone TB_Tableur", c.Tableur},
        {"icone TB_Afficheurs", c.Afficheurs},
        {std::string("menu ") + c.MenuFeuille, c.Feuille},
    };
    for (const char* t : {c.Tableur, c.Afficheurs, c.Feuille}) {
        etapes.push_back({"onglet " + g1, g1});
        etapes.push_back({std::string("onglet ") + t, t});
    }
    for (const char* t : {c.Tableur, c.Afficheurs, c.Feuille}) {
        etapes.push_back({"clique " + g1, g1});
        etapes.push_back({std::string("clique ") + t, t});
    }
    std::string script = "enregistre " + doc + "\nouvre " + doc + "\n";
    for (const auto& [ligne, titre] : etapes)
        script += ligne + "\nattends menus 60\nfenetres\nplan\n";
    script +=
        "icone TB_NouvelleFenetre\nicone TB_NouvelleFenetre\nicone TB_NouvelleFenetre\nattends menus 60\n"
        "repere quatre\nplan\ngraphe 1 menu NouvelleFentre1\nrepere trois\nferme " +
        std::string(c.Graphe) + "4\ngraphe 1 menu NouvelleFentre1\nquitte\n";
    const std::string r =
        Lance(script, std::chrono::seconds(240), {{"LANG", "fr_FR.UTF-8"}}, std::string(c.Ecran) + "x24");

    std::vector<std::string> fonds;
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("fenetres ", 0) == 0) fonds.push_back(l);
    const auto plans = Plans(r);
    ASSERT_GE(plans.size(), etapes.size()) << r;
    ASSERT_GE(fonds.size(), etapes.size()) << r;
    for (size_t k = 0; k < etapes.size(); ++k) {
        const auto& [ligne, titre] = etapes[k];
        SCOPED_TRACE(ligne);
        int W = 0, H = 0;
        ASSERT_EQ(std::sscanf(fonds[k].c_str(), "fenetres %dx%d", &W, &H), 2) << fonds[k];
        ASSERT_EQ(plans[k].count(titre), 1u) << r;
        const TLignePlan& p = plans[k].at(titre);
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(p.Rectangle.c_str(), "%d %d %d %d", &x, &y, &w, &h), 4) << p.Rectangle;
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= W && y + h <= H) << p.Rectangle << " in " << W << 'x' << H;
        EXPECT_EQ(p.Dessus, 1);
        EXPECT_EQ(p.Active, 1);
        EXPECT_GE(p.Onglet, 0);
        EXPECT_EQ(p.Courant, 1) << r;
        // One selected tab, the active window's.
        for (const auto& [autre, q] : plans[k])
            if (autre != titre) EXPECT_EQ(q.Courant, 0) << autre;
    }
    // The clicks landed in the windows' own controls.
    EXPECT_EQ(LignesDebutant(r, "clique ").size(), 6u) << r;
    EXPECT_EQ(r.find("clique " + std::string(c.Tableur) + " TFicheBaseSkinPlanDeTravail"), std::string::npos)
        << r;
    // Four graphs: the graph's item is disabled; at three it opens one again.
    int graphes = 0;
    for (const auto& [t, q] : plans.back())
        if (t.rfind(c.Graphe, 0) == 0) ++graphes;
    EXPECT_EQ(graphes, 4) << r;
    const size_t trois = r.find("repere trois");
    ASSERT_NE(trois, std::string::npos) << r;
    EXPECT_NE(r.substr(0, trois).find("graphe 1 menu NouvelleFentre1 : désactivé"), std::string::npos) << r;
    EXPECT_EQ(r.find("graphe 1 menu NouvelleFentre1 :", trois), std::string::npos) << r;
    EXPECT_EQ(r.find("limité"), std::string::npos) << r;
    EXPECT_EQ(r.find(" : absent"), std::string::npos) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Langues, PlanRouvertPirox,
    ::testing::Values(TCasRouvert{"fr_1366", "1036", "1366x768", "Fenêtre n°", "Tableur", "Afficheurs",
                                  "Feuille de Calculs", "Traitements|Feuille de Calculs"},
                      TCasRouvert{"en_1366", "1033", "1366x768", "Window #", "Spreadsheet", "Displays",
                                  "Calculation sheet", "Processing|Calculation sheet"},
                      TCasRouvert{"fr_1600", "1036", "1600x900", "Fenêtre n°", "Tableur", "Afficheurs",
                                  "Feuille de Calculs", "Traitements|Feuille de Calculs"},
                      TCasRouvert{"en_1600", "1033", "1600x900", "Window #", "Spreadsheet", "Displays",
                                  "Calculation sheet", "Processing|Calculation sheet"}),
    [](const ::testing::TestParamInfo<TCasRouvert>& i) { return std::string(i.param.Nom); });

} // namespace
