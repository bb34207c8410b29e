// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: after a
// recording at 500 µs, broken formulas and models say why and where in the spreadsheet, the
// calculation sheet and the modelling window, a curve's abscissa named as the grid heads it with how
// to write it; a stray FIN is an error of its line; new spreadsheet
// columns read each other by name and a failing one leaves none; results carry their units and the
// time column its digits; a tangent leaves the automatic scale alone; the axis dialog refuses 1e308.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

class FormulesPirox : public TProgrammeScripte {};

// The values of a "tableur colonne" line, between its name and its formula.
std::vector<std::string> Valeurs(const std::string& ligne) {
    std::vector<std::string> r;
    size_t a = ligne.find('|', ligne.find('|') + 1);
    const size_t b = ligne.find("| formule");
    if (a == std::string::npos || b == std::string::npos) return r;
    std::istringstream in(ligne.substr(a + 1, b - a - 1));
    std::string v;
    while (in >> v)
        r.push_back(v);
    return r;
}

// The y range of a "graphe n | x ... | y a b | ..." report line.
std::string PlageY(const std::string& ligne) {
    const size_t a = ligne.find("| y "), b = ligne.find("| y2");
    return a == std::string::npos || b == std::string::npos ? std::string() : ligne.substr(a, b - a);
}

TEST_F(FormulesPirox, ErreursUnitesTangenteEtAxe) {
    const std::string& nom = kCourbeEntree0;
    const std::string r = Lance(
        "entrees 0\npoints 200\nte 0.5 ms\nacquisition\nrapport\n"
        // The automatic scale, a tangent at the steepest point of the sine, then the scale again.
        "graphe 1 calibre\ngraphe 1 rapport\n"
        "graphe 1 menu T_Tangente\ngraphe 1 point deplace 100 " + nom + "\nreponse non\n"
        "graphe 1 point presse 100 " + nom + "\ngraphe 1 point relache 100 " + nom + "\ngraphe 1 menu T_Termine\n"
        "graphe 1 annotations\ngraphe 1 calibre\ngraphe 1 rapport\n"
        // The axis dialog: 1e308 refused, the axis unchanged.
        "graphe 1 axe bas\ncontrole bsSkinEditMax 1e308\ncontrole BoutonValider\ngraphe 1 rapport\n"
        // The spreadsheet.
        "menu Traitements|Tableur\ntableur 1 0 =" + nom + "*2\ntableur 2 0 =Var1+1\n"
        "tableur 3 0 =sinn(" + nom + ")\ntableur 3 0 =" + nom + "*2+\ntableur 3 0 =" + nom + "*(2\n"
        "tableur 3 0 =ZZ+1\ntableur 3 0 =" + nom + ".x\n"
        // The abscissa's name as the grid heads it: how to write it; written so, computed.
        "tableur 4 0 =Temps_*2\ntableur 4 0 =exp(-Temps/0.3)\ntableur 4 0 =Temps_ (" + nom + ")*2\n"
        "tableur 4 0 =" + nom + ".x*2\ntableur rapport\n"
        // The derivative.
        "menu Traitements|Calculs spécifiques|Dérivée\ndepose 6 " + nom + "\ncalcul 6\ntraitement 6\n"
        // The calculation sheet.
        "menu Traitements|Feuille de Calculs\nfeuille ligne a = 2\nfeuille ligne FIN\nfeuille ligne b = a*3\n"
        "feuille ligne c = sinn(2)\nfeuille ligne d = (2\nfeuille ligne e = b+\nfeuille ligne f = b+zz\n"
        "feuille ligne g = b+1\nfeuille ligne h = Temps_*2\nfeuille ligne i = exp(-Temps/0.3)\n"
        "feuille ligne j = " + nom + ".x*2\nfeuille ligne k = j.max\nfeuille calcul\n"
        // A user model that does not compile.
        "menu Traitements|Modélisation\ndepose 22 " + nom + "\nmodele 18\ncontrole ComboBoxModeleUser a*sin(\n"
        "calcul 22\ncontrole ComboBoxModeleUser a*sinn(t)\ncalcul 22\n"
        "quitte\n");
    ASSERT_NE(r.find("courbe 0 200 " + nom + "\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("pas de fenêtre"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;

    // The tangent is on the graph; the automatic scale is the one before it.
    std::vector<std::string> graphes;
    for (size_t p = r.find("graphe 1 | x "); p != std::string::npos; p = r.find("graphe 1 | x ", p + 1))
        graphes.push_back(r.substr(p, r.find('\n', p) - p));
    ASSERT_EQ(graphes.size(), 3u) << r;
    EXPECT_NE(DerniereLigne(r, "graphe 1 courbes").find("Tangente de "), std::string::npos) << r;
    EXPECT_FALSE(PlageY(graphes[0]).empty()) << graphes[0];
    EXPECT_EQ(PlageY(graphes[1]), PlageY(graphes[0])) << r;
    EXPECT_EQ(graphes[1].substr(0, graphes[1].find("| y ")), graphes[0].substr(0, graphes[0].find("| y "))) << r;
    // 1e308 refused with the dialog's message; the axis as it was.
    EXPECT_NE(r.find("message Le champ Maximum n'est pas valide"), std::string::npos) << r;
    EXPECT_EQ(graphes[2], graphes[1]) << r;

    // Spreadsheet: two new columns, the second reading the first; the failures' messages; no column
    // left by them; units; the time column's neighbours all apart.
    EXPECT_NE(r.find("message Erreur dans la formule : fonction inconnue « sinn », position 1"), std::string::npos)
        << r;
    EXPECT_NE(r.find("message Erreur dans la formule : opérande attendu, position 7"), std::string::npos) << r;
    EXPECT_NE(r.find("message Il manque une parenthèse dans l'expression : parenthèse fermante attendue, position 7"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("message Erreur dans la formule : variable inconnue « ZZ », position 1"), std::string::npos)
        << r;
    const std::string abscisse = " est l'abscisse d'une courbe : écrivez " + nom + ".x, position ";
    // "=Temps_*2" and "=Temps_ (EA1)*2" at their first character, "=exp(-Temps/0.3)" at its sixth.
    const std::vector<std::string> messages = LignesDebutant(r, "message Erreur dans la formule : « Temps");
    EXPECT_EQ(messages, (std::vector<std::string>{"message Erreur dans la formule : « Temps_ »" + abscisse + "1",
                                                  "message Erreur dans la formule : « Temps »" + abscisse + "6",
                                                  "message Erreur dans la formule : « Temps_ »" + abscisse + "1"}))
        << r;
    EXPECT_NE(r.find("tableur | visible | colonnes 4"), std::string::npos) << r;
    const std::string c1 = DerniereLigne(r, "tableur colonne 1 |"), c2 = DerniereLigne(r, "tableur colonne 2 |"),
                      c3 = DerniereLigne(r, "tableur colonne 3 |");
    EXPECT_NE(c1.find("| Var1 |"), std::string::npos) << c1;
    EXPECT_NE(c1.find("| unite V"), std::string::npos) << c1;
    EXPECT_NE(c2.find("| Var2 |"), std::string::npos) << c2;
    EXPECT_NE(c2.find("| formule Var1+1 |"), std::string::npos) << c2;
    EXPECT_NE(c3.find("| Var3 |"), std::string::npos) << c3;
    EXPECT_NE(c3.find("| unite s"), std::string::npos) << c3;
    const std::vector<std::string> temps = Valeurs(c3);
    ASSERT_EQ(temps.size(), 10u) << c3;
    for (size_t i = 1; i < temps.size(); ++i)
        EXPECT_NE(temps[i], temps[i - 1]) << c3;
    const std::string c4 = DerniereLigne(r, "tableur colonne 4 |");
    EXPECT_NE(c4.find("| unite s"), std::string::npos) << c4;
    const std::vector<std::string> double_ = Valeurs(c4);
    ASSERT_EQ(double_.size(), 10u) << c4;
    EXPECT_NE(double_[1], temps[1]) << c4;

    // The derivative's unit.
    EXPECT_NE(DerniereLigne(r, "traitement Calcul d'une dérivée").find("| unite V/s"), std::string::npos) << r;

    // Calculation sheet: the stray FIN is its line's error, the lines after it computed, each error
    // with its reason and position.
    const std::string feuille = DerniereLigne(r, "feuille ");
    for (const std::string& attendu : std::vector<std::string>{
             "| a = 2 => a = 2 |", "| FIN => FIN sans REPETER correspondant |", "| b = a*3 => b = 6 |",
          "| c = sinn(2) => Erreur dans la formule : fonction inconnue « sinn », position 1 |",
          "| d = (2 => Il manque une parenthèse dans l'expression : parenthèse fermante attendue, position 3 |",
          "| e = b+ => Erreur dans la formule : opérande attendu, position 3 |",
          "| f = b+zz => Erreur dans la formule : variable inconnue « zz », position 3 |", "| g = b+1 => g = 7 |",
          "| h = Temps_*2 => Erreur dans la formule : « Temps_ »" + abscisse + "1 |",
          "| i = exp(-Temps/0.3) => Erreur dans la formule : « Temps »" + abscisse + "6 |", "| k = j.max => k = "})
        EXPECT_NE(feuille.find(attendu), std::string::npos) << attendu << "\n" << feuille;

    // Modelling: the reason and the position, never a convergence message.
    EXPECT_NE(r.find("message Il manque une parenthèse dans l'expression : parenthèse fermante attendue, position 7"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("message Erreur dans la formule : fonction inconnue « sinn », position 3"), std::string::npos)
        << r;
    EXPECT_EQ(r.find("n'a pas pu converger"), std::string::npos) << r;
}

// The "graphe 1 traces" report: merges, paints, milliseconds.
struct TTraces {
    long fusions = -1, peintures = -1, ms = -1;
};
TTraces Traces(const std::string& ligne) {
    TTraces t;
    std::istringstream in(ligne);
    std::string graphe, n, traces;
    in >> graphe >> n >> traces >> t.fusions >> t.peintures >> t.ms;
    return t;
}

// A loop of 20 000 passes of the calculation sheet with graph 1 showing a 1000-point recording: the
// graph is redrawn at most 20 times a second of the loop, and the loop counts to its end.
TEST_F(FormulesPirox, BoucleDeLaFeuilleAvecUnGrapheOuvert) {
    const std::string r = Lance(
        "entrees 0\npoints 1000\nte 0.5 ms\nacquisition\nrapport\ngraphe 1 annotations\n"
        "menu Traitements|Feuille de Calculs\nfeuille ligne x = 0\nfeuille ligne REPETER 20000\n"
        "feuille ligne x = x+1\nfeuille ligne FIN\nfeuille ligne y = x\n"
        "graphe 1 traces\nfeuille calcul\ngraphe 1 traces\nconstante x\nconstante y\nquitte\n",
        std::chrono::seconds(1200));
    ASSERT_NE(r.find("courbe 0 1000 " + kCourbeEntree0 + "\n"), std::string::npos) << r;
    EXPECT_NE(DerniereLigne(r, "graphe 1 courbes").find(" " + kCourbeEntree0), std::string::npos) << r;
    EXPECT_NE(DerniereLigne(r, "feuille ").find("| y = x => y = 20E3"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "constante x ").rfind("constante x 20000 ", 0), 0u) << r;
    EXPECT_EQ(DerniereLigne(r, "constante y ").rfind("constante y 20000 ", 0), 0u) << r;

    std::vector<TTraces> traces;
    for (size_t p = r.find("graphe 1 traces "); p != std::string::npos; p = r.find("graphe 1 traces ", p + 1))
        traces.push_back(Traces(r.substr(p, r.find('\n', p) - p)));
    ASSERT_EQ(traces.size(), 2u) << r;
    const long fusions = traces[1].fusions - traces[0].fusions, peintures = traces[1].peintures - traces[0].peintures;
    const long ms = traces[1].ms - traces[0].ms;
    ASSERT_GE(traces[0].fusions, 0) << r;
    // The graph was told of the changes: redrawn on the screen at least once, at most once per 50 ms
    // of the loop (its first notice and its last beside); each time its plot's layers are merged for
    // the constants and for the curves (three merges at most).
    const std::string bilan =
        "fusions " + std::to_string(fusions) + " peintures " + std::to_string(peintures) + " en " + std::to_string(ms) + " ms";
    EXPECT_GT(peintures, 0) << bilan;
    EXPECT_LE(peintures, ms / 50 + 2) << bilan;
    EXPECT_LE(fusions, 3 * (ms / 50 + 2)) << bilan;
}

} // namespace
