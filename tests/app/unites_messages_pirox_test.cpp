// The real program under Xvfb on the simulated Q7 box, driven by its test script hook, in one run: after
// a recording, the units computed results take from their formulas (the spreadsheet, the integral
// window), the units of the values the graph tools show (tangent, cross-hair on a time and on a
// frequency abscissa, pointer), and formula errors with their reason and position (the spreadsheet,
// an empty right-hand side in the calculation sheet).
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UnitesMessagesPirox : public TProgrammeScripte {};

TEST_F(UnitesMessagesPirox, UnitesDesResultatsEtDesOutils) {
    struct TColonne {
        const char* formule;
        const char* unite;
    } colonnes[] = {
        {"=EA1*2", "V"},      {"=EA1*1000", "mV"}, {"=EA1.x*1000", "ms"},   {"=EA1*3.7", "-"},
        {"=EA1*EA1", "V²"},   {"=EA1^2", "V²"},    {"=EA1/EA1.x", "V/s"},   {"=integ(EA1)", "V·s"},
    };
    std::string script =
        "entrees 0\npoints 200\nte 0.5 ms\nacquisition\nrapport\n"
        "graphe 1 menu T_Tangente\ngraphe 1 point deplace 100 EA1\nreponse oui\n"
        "graphe 1 point presse 100 EA1\ngraphe 1 point relache 100 EA1\ngraphe 1 menu T_Termine\n"
        "constante a_1\nconstante b_1\n"
        "graphe 1 menu R_Reticule\ngraphe 1 deplace 0.05 1\ngraphe 1 reticule\ngraphe 1 menu R_Termine\n"
        "graphe 1 menu P_Pointeur\ngraphe 1 point deplace 50 EA1\ngraphe 1 pointeur\ngraphe 1 menu P_Termine\n"
        "menu Traitements|Tableur\n";
    int k = 0;
    for (const TColonne& c : colonnes) script += "tableur " + std::to_string(++k) + " 0 " + c.formule + "\n";
    script += "tableur rapport\n"
              "menu Traitements|Calculs spécifiques|Intégrale\ndepose 8 EA1\ncalcul 8\ntraitement 8\n"
              "menu Traitements|Calculs spécifiques|Analyse de Fourier\ndepose 32 EA1\ncalcul 32\nfft\n"
              "graphe 2 menu R_Reticule\ngraphe 2 deplace 50 1\ngraphe 2 reticule\n"
              "tableur 9 0 =sin()\ntableur 9 0 =EA1 EA1\n"
              "menu Traitements|Feuille de Calculs\nfeuille ligne r = \nfeuille ligne s = 2\nfeuille calcul\n"
              "quitte\n";
    const std::string r = Lance(script);
    ASSERT_NE(r.find("courbe 0 200 EA1\n"), std::string::npos) << r;
    for (const char* refus : {": absent", ": caché", ": désactivé", "refusé"}) EXPECT_EQ(r.find(refus), std::string::npos) << r;

    // Each column with the unit its formula gives ("-": none).
    k = 0;
    for (const TColonne& c : colonnes) {
        const std::string ligne = DerniereLigne(r, "tableur colonne " + std::to_string(++k) + " |");
        EXPECT_NE(ligne.find(std::string("| unite ") + c.unite + " | erreur -"), std::string::npos)
            << c.formule << "\n" << ligne;
    }
    EXPECT_NE(DerniereLigne(r, "traitement Calcul d'une intégrale").find("| unite V·s"), std::string::npos) << r;

    // The tangent's slope in V/s, its intercept in V, as shown and as kept in the constants.
    const size_t question = r.find("message La tangente a pour équation y = ax+b :");
    ASSERT_NE(question, std::string::npos) << r;
    // The message's lines end with "\r\n".
    auto SansRetour = [](std::string l) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return l;
    };
    const std::string pente = SansRetour(r.substr(question, r.find('\n', question) - question));
    EXPECT_EQ(pente.substr(pente.size() - 4), " V/s") << pente;
    const std::string origine = SansRetour(DerniereLigne(r, "La valeur de b est de : "));
    EXPECT_EQ(origine.substr(origine.size() - 2), " V") << origine;
    const std::string a = DerniereLigne(r, "constante a_1 "), b = DerniereLigne(r, "constante b_1 ");
    EXPECT_EQ(b.substr(b.size() - 38), "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}") << b;
    ASSERT_GT(a.size(), 38u) << r;
    EXPECT_NE(a.substr(a.size() - 38), "{00000000-0000-0000-0000-000000000000}") << a;
    EXPECT_NE(a.substr(a.size() - 38), b.substr(b.size() - 38)) << a;

    // The cross-hair's boxes with their units on the time graph (the tangent drawn on it keeps its
    // ordinate's unit) and on the spectrum's; the pointer's.
    const std::vector<std::string> reticules = LignesDebutant(r, "reticule - |");
    ASSERT_EQ(reticules.size(), 2u) << r;
    EXPECT_NE(reticules[0].find(" ms | "), std::string::npos) << reticules[0];
    EXPECT_EQ(reticules[0].substr(reticules[0].size() - 3), " mV") << reticules[0];
    EXPECT_NE(reticules[1].find(" Hz | "), std::string::npos) << reticules[1];
    EXPECT_EQ(reticules[1].substr(reticules[1].size() - 3), " mV") << reticules[1];
    const std::string pointeur = DerniereLigne(r, "pointeur EA1 | ");
    EXPECT_NE(pointeur.find(" ms | "), std::string::npos) << r;
    EXPECT_NE(pointeur.find("V | point"), std::string::npos) << pointeur;

    // Formula errors: the reason and the position; nothing after "=" is one, and the next line runs.
    EXPECT_NE(r.find("message Erreur dans la formule : argument attendu, position 5\n"), std::string::npos) << r;
    EXPECT_NE(r.find("message Erreur dans la formule : opérateur attendu, position 5\n"), std::string::npos) << r;
    const std::string feuille = DerniereLigne(r, "feuille ");
    EXPECT_NE(feuille.find("=> Erreur dans la formule : opérande attendu, position 1 | s = 2 => s = 2"),
              std::string::npos)
        << feuille;
    EXPECT_EQ(feuille.find("r = 0"), std::string::npos) << feuille;
}

} // namespace
