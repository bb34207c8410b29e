// The real program under Xvfb on the simulated Q7 box, driven by its test script hook, after a timed
// run on graph 1 and with "Ajouter les courbes" ticked. Step-by-step runs on a keyboard abscissa
// (Volume, in litres): a keyboard ordinate alone, then with an input, the same unticked, then the input
// alone: one keyboard curve a run at most, every step-by-step curve on a graph drawn against the typed
// abscissa, never on the time graph, in litres whatever prefixed symbol was typed and refused before;
// a step the box does not answer adds no point. A timed run whose graph is closed, then a run the box
// fails before its first point: the graph its preparation opened closes again, the other windows stay. An XY run ended by Escape keeps its points; one whose stream
// stops after 3 s ends at once with the stream's message, keeping the points it stored, none NaN.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class PasAPasGraphesPirox : public TProgrammeScripte {};

// The report's part after the marker line, up to the next marker.
std::string Partie(const std::string& r, const std::string& repere) {
    const size_t d = r.find("repere " + repere + "\n");
    if (d == std::string::npos) return {};
    const size_t f = r.find("repere ", d + 1);
    return r.substr(d, f == std::string::npos ? std::string::npos : f - d);
}

// The titles of the visible work-plan windows, in the plan's order.
std::vector<std::string> Titres(const std::string& partie) {
    std::vector<std::string> t;
    for (const std::string& l : LignesDebutant(partie, "plan "))
        t.push_back(l.substr(5, l.find(" | ") - 5));
    return t;
}

// One step typed in the open step window (row, value), recorded, and waited for.
std::string Pas(const std::vector<std::pair<int, int>>& valeurs, int n) {
    std::string s;
    for (const auto& [ligne, valeur] : valeurs)
        s += "controle EditFrame" + std::to_string(ligne) + " " + std::to_string(valeur) + "\n";
    return s + "clic bsSkinButtonAcquerir\nattends pasapas " + std::to_string(n) + " 60\n";
}

const std::string kEtat = "rapport\ngraphe 1\ngraphe 2\ngraphe 3\ngraphe 1 abscisse\ngraphe 2 abscisse\n"
                          "graphe 3 abscisse\nplan\n";
const std::string kPanneau = "controle BoutonParametrageAcquisition\n";
const std::string kPasAPas = "action AcquisitionEntre1\nattends fenetre FicheAcquisitionPasAPas 60\n";
const std::string kMessageFlux =
    "message Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";
// A run that fails before its second point counts as not started.
const std::string kMessageFluxRien =
    "message Le boîtier d'acquisition ne transmet plus de mesures. Aucun point n'a été enregistré.";

// The abscissa's unit typed key by key (the last prefixed one given whole, as the type-ahead's list
// would take its keys): a symbol with a prefix is refused with the forms taken and leaves the unit in
// force; a symbol alone is taken.
const std::string kUnitesTapees = "saisie EditUniteAbscisse entree mL\nvaleur EditUniteAbscisse\n"
                                  "saisie EditUniteAbscisse entree ms\nvaleur EditUniteAbscisse\n"
                                  "controle EditUniteAbscisse kPa\nvaleur EditUniteAbscisse\n"
                                  "saisie EditUniteAbscisse entree s\nvaleur EditUniteAbscisse\n"
                                  "saisie EditUniteAbscisse entree L\nvaleur EditUniteAbscisse\n";
const std::string kRefus = "message Unité « %s » refusée : choisissez une unité de la liste, par son nom ou par son "
                           "symbole sans préfixe (par exemple « %s » ou « %s »).";

std::string Refus(const std::string& tape, const std::string& nom, const std::string& symbole) {
    std::string m = kRefus;
    for (const std::string& v : {tape, nom, symbole})
        m.replace(m.find("%s"), 2, v);
    return m;
}

TEST_F(PasAPasGraphesPirox, CourbesSurLeurGrapheEtCourseRefuseeSansFenetreVide) {
    const std::string script =
        "attends carte 60\nentrees 0\npoints 1000\nte 1 ms\nacquisition\n" + kPanneau +
        "controle CaseAjout 1\ncontrole PageControl_Cadencement 1\ncontrole EditNomAbscisse Volume\n"
        "controle EditUniteAbscisse litre\n" + kUnitesTapees + "controle bsSkinCheckRadioBoxEntreeClavier 1\n"
        "controle bsSkinTrackEditNbClavier 1\nentrees\n" +
        // The rows: the inputs', the keyboard ordinates', the abscissa's.
        kPasAPas + Pas({{0, 5}, {1, 0}}, 1) + Pas({{0, 6}, {1, 2}}, 2) + "fermefenetres\nrepere clavier\n" +
        kEtat + kPanneau + "entrees 0\n" + kPasAPas + Pas({{1, 7}, {2, 1}}, 1) +
        "fermefenetres\nrepere ajout\n" + kEtat + kPanneau + "controle CaseAjout 0\n" + kPasAPas +
        Pas({{1, 8}, {2, 3}}, 2) + "fermefenetres\nrepere garde\n" + kEtat + kPanneau +
        "controle CaseAjout 1\ncontrole bsSkinCheckRadioBoxEntreeClavier 0\n" + kPasAPas + Pas({{1, 4}}, 1) +
        "fermefenetres\nrepere entree\n" + kEtat +
        // A step whose reading the box does not answer records nothing; the next one records.
        kPanneau + kPasAPas + Pas({{1, 5}}, 1) +
        "faute ReponseAbsente 0 -1\ncontrole EditFrame1 6\nclic bsSkinButtonAcquerir\npause 1500\n"
        "faute ReponseAbsente 0 0\n" +
        Pas({{1, 7}}, 2) + "fermefenetres\nrepere pas-panne\n" + kEtat +
        // A timed run, its graph closed; the next run fails before its first point.
        kPanneau + "controle PageControl_Cadencement 0\nacquisition\nferme Fenêtre n°1\nrepere ferme\n" +
        kEtat + "faute FluxInterrompu 0\nacquisition\nrepere refusee\n" + kEtat +
        // XY: a run ended by Escape, then one whose stream stops.
        kPanneau +
        "controle PageControl_Cadencement 2\nentrees 0 1\ntouche Echap 1500 acquisition\nacquisition\n"
        "repere xy\n" +
        kEtat + "faute FluxInterrompu 3000\nacquisition\nrepere xy-panne\n" + kEtat + "quitte\n";
    const std::string r = Lance(script, 300s);
    for (const char* refus : {"absent", "délai dépassé", ": caché", ": désactivé", "faute inconnue"})
        EXPECT_EQ(r.find(refus), std::string::npos) << r;
    // The typed units: each refusal said, the litre kept; the second and the litre taken by symbol.
    EXPECT_EQ(LignesDebutant(r, "message Unité "),
              (std::vector<std::string>{Refus("mL", "Litre", "L"), Refus("ms", "Seconde", "s"), Refus("kPa", "Pascal", "Pa")}))
        << r;
    EXPECT_EQ(LignesDebutant(r, "valeur EditUniteAbscisse "),
              (std::vector<std::string>{"valeur EditUniteAbscisse Litre", "valeur EditUniteAbscisse Litre",
                                        "valeur EditUniteAbscisse Litre", "valeur EditUniteAbscisse Seconde",
                                        "valeur EditUniteAbscisse Litre"}))
        << r;
    std::vector<std::string> messages = LignesDebutant(r, "message ");
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const std::string& m) { return m.rfind("message Unité ", 0) == 0; }),
                   messages.end());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kMessageFlux) +
                  std::count(messages.begin(), messages.end(), kMessageFluxRien),
              2)
        << r;
    // The failed step says the box does not answer, and so may the live values once.
    const auto sourd = std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("ne répond pas") != std::string::npos;
    });
    EXPECT_GE(sourd, 1) << r;
    EXPECT_LE(sourd, 2) << r;
    EXPECT_EQ(static_cast<size_t>(sourd) + 2, messages.size()) << r;

    struct Cas {
        const char* repere;
        const char* graphe2;
        const char* courbes;
    };
    // The time graph keeps the timed run's curve alone; graph 2, drawn against the typed abscissa,
    // takes every step-by-step curve: one keyboard curve a run, none when not added.
    for (const Cas& c : {Cas{"clavier", "graphe 2 | courbes Clavier_ 1:2 | marqueurs", "courbes 2"},
                         Cas{"ajout", "graphe 2 | courbes Clavier_ 1{1}:2 EA1{2}:1 Clavier_ 1{2}:1 | marqueurs",
                             "courbes 4"},
                         Cas{"garde", "graphe 2 | courbes Clavier_ 1{1}:2 EA1{2}:2 Clavier_ 1{2}:2 | marqueurs",
                             "courbes 4"},
                         Cas{"entree",
                             "graphe 2 | courbes Clavier_ 1{1}:2 EA1{2}:2 Clavier_ 1{2}:2 EA1{3}:1 | marqueurs",
                             "courbes 5"}}) {
        SCOPED_TRACE(c.repere);
        const std::string p = Partie(r, c.repere);
        ASSERT_FALSE(p.empty()) << r;
        EXPECT_EQ(DerniereLigne(p, "graphe 1 |"), std::string("graphe 1 | courbes ") +
                                                      (std::string(c.repere) == "clavier" ? "EA1" : "EA1{1}") +
                                                      ":1000 | marqueurs")
            << p;
        EXPECT_EQ(DerniereLigne(p, "graphe 2 |"), c.graphe2) << p;
        EXPECT_EQ(DerniereLigne(p, "courbes "), c.courbes) << p;
        EXPECT_EQ(DerniereLigne(p, "graphe 1 abscisse").rfind("graphe 1 abscisse Temps", 0), 0u) << p;
        const std::string abscisse = DerniereLigne(p, "graphe 2 abscisse");
        EXPECT_EQ(abscisse.rfind("graphe 2 abscisse Volume en ", 0), 0u) << p;
        EXPECT_EQ(abscisse.back(), 'L') << p;
        EXPECT_EQ(Titres(p), (std::vector<std::string>{"Fenêtre n°1", "Fenêtre n°2"})) << p;
    }

    // The step the box did not answer left no point, NaN or other, in the run's curve.
    const std::string pas = Partie(r, "pas-panne");
    ASSERT_FALSE(pas.empty()) << r;
    EXPECT_EQ(DerniereLigne(pas, "graphe 2 |"),
              "graphe 2 | courbes Clavier_ 1{1}:2 EA1{2}:2 Clavier_ 1{2}:2 EA1{3}:1 EA1{4}:2 | marqueurs")
        << pas;
    EXPECT_EQ(DerniereLigne(pas, "courbe 0 "), "courbe 0 2 EA1") << pas;
    EXPECT_EQ(DerniereLigne(pas, "courbes "), "courbes 6") << pas;

    // The refused run: the windows, the step-by-step graph and the timed curve as before.
    const std::string ferme = Partie(r, "ferme"), refusee = Partie(r, "refusee");
    ASSERT_FALSE(refusee.empty()) << r;
    EXPECT_EQ(Titres(ferme), std::vector<std::string>{"Fenêtre n°2"}) << ferme;
    EXPECT_EQ(Titres(refusee), Titres(ferme)) << refusee;
    EXPECT_EQ(DerniereLigne(refusee, "plans "), "plans 1") << refusee;
    EXPECT_EQ(DerniereLigne(refusee, "graphe 2 |"), DerniereLigne(ferme, "graphe 2 |")) << refusee;
    EXPECT_EQ(DerniereLigne(refusee, "courbe 0 "), "courbe 0 1000 EA1") << refusee;
    EXPECT_EQ(DerniereLigne(refusee, "courbes "), DerniereLigne(ferme, "courbes ")) << refusee;
    EXPECT_NE(ferme.find(kMessageFluxRien), std::string::npos) << r;

    // XY: the run ended by Escape shows every point it holds; the failed run's curve holds as many
    // values as it has points, none NaN, beside the earlier one. Under load the Escape may come
    // before the first point, and a window far behind the stream when it stops may keep none: the
    // document then stays as it was.
    const std::string xy = Partie(r, "xy"), panne = Partie(r, "xy-panne");
    int n = 0;
    ASSERT_EQ(std::sscanf(DerniereLigne(xy, "courbe 1 ").c_str(), "courbe 1 %d EA2", &n), 1) << xy;
    EXPECT_EQ(DerniereLigne(xy, "graphe 1 |"), "graphe 1 | courbes EA2:" + std::to_string(n) + " | marqueurs") << xy;
    const std::string graphe = DerniereLigne(panne, "graphe 1 |");
    if (graphe != DerniereLigne(xy, "graphe 1 |")) {
        int m = 0;
        ASSERT_EQ(std::sscanf(DerniereLigne(panne, "courbe 1 ").c_str(), "courbe 1 %d EA2", &m), 1) << panne;
        EXPECT_GT(m, 0) << panne;
        // An empty curve of the Escape run is the one the next run fills.
        const std::string courbes = n > 0 ? "EA2{1}:" + std::to_string(n) + " EA2{2}:" + std::to_string(m)
                                          : "EA2:" + std::to_string(m);
        EXPECT_EQ(graphe, "graphe 1 | courbes " + courbes + " | marqueurs") << panne;
    }
}

} // namespace
