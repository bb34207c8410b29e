// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: spreadsheet
// columns reading a recorded input and each other (a chain Var3 reads Var2 reads Var1, and Var1 read
// by Var2 and Var4); Var1 deleted from the curve list. The question names the columns that can no
// longer be computed; those that named Var1 show their formula's error instead of their old values,
// what reads them is empty, and the next recordings work and recompute the other columns. The input
// itself deleted, then recorded or imported again: its readers are computed from it at once.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class ColonneLueSupprimeePirox : public TProgrammeScripte {};

// The values of a "tableur colonne" line, between its name and its formula.
std::vector<std::string> ValeursDeLaColonne(const std::string& ligne) {
    std::vector<std::string> r;
    const size_t a = ligne.find('|', ligne.find('|') + 1), b = ligne.find("| formule");
    if (a == std::string::npos || b == std::string::npos) return r;
    std::istringstream in(ligne.substr(a + 1, b - a - 1));
    for (std::string v; in >> v;) r.push_back(v);
    return r;
}

// The line of that column in the report's last spreadsheet report after the given position.
std::string LigneDeColonne(const std::string& rapport, size_t depuis, const std::string& nom) {
    const size_t p = rapport.find("| " + nom + " |", depuis);
    if (p == std::string::npos) return {};
    const size_t debut = rapport.rfind('\n', p) + 1;
    return rapport.substr(debut, rapport.find('\n', p) - debut);
}

TEST_F(ColonneLueSupprimeePirox, LesLectricesDisentLeurErreurEtLAcquisitionMarche) {
    const std::string& nom = kCourbeEntree0;
    const std::string r = Lance("entrees 0\npoints 20\nte 1 ms\nacquisition\nrapport\n"
                                "menu Traitements|Tableur\n"
                                "tableur 1 0 =" + nom + "*2\ntableur 2 0 =Var1+1\ntableur 3 0 =Var2*3\n"
                                "tableur 4 0 =Var1-" + nom + "\ntableur 5 0 =" + nom + "*0+" + nom + ".max*2+1\n"
                                "tableur rapport\nextremes 0\n"
                                "controle BoutonListeCourbes\nreponse oui\nliste supprime courbe Var1\n"
                                "rapport\ntableur rapport\n"
                                // Two runs that differ, each recorded and computed.
                                "te 0.2 ms\nacquisition\nrapport\ntableur rapport\nextremes 0\n"
                                "te 1 ms\nacquisition\nrapport\ntableur rapport\nextremes 0\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("Veuillez diminuer"), std::string::npos) << r;

    // The question, the only message: the curve, then every column that can no longer be computed,
    // those reading it first.
    EXPECT_NE(r.find("message Voulez vous supprimer la courbe : Var1\r\nColonnes du tableur qui ne pourront "
                     "plus être calculées : Var2, Var4, Var3\n"),
              std::string::npos)
        << r;
    EXPECT_EQ(LignesDebutant(r, "message ").size(), 1u) << r;

    const std::vector<std::string> courbes = LignesDebutant(r, "courbe 0 ");
    ASSERT_EQ(courbes.size(), 4u) << r;
    EXPECT_EQ(courbes[0], "courbe 0 20 " + nom) << r;
    EXPECT_EQ(courbes[2], "courbe 0 20 " + nom) << r;
    EXPECT_EQ(courbes[3], "courbe 0 20 " + nom) << r;
    // Var1 gone from the document and from the spreadsheet.
    const std::vector<std::string> nombres = LignesDebutant(r, "courbes ");
    ASSERT_EQ(nombres.size(), 4u) << r;
    EXPECT_EQ(nombres[0], "courbes 1") << r;
    EXPECT_EQ(nombres[1], "courbes 5") << r;

    std::vector<size_t> rapports;
    for (size_t p = r.find("tableur | "); p != std::string::npos; p = r.find("tableur | ", p + 1)) rapports.push_back(p);
    ASSERT_EQ(rapports.size(), 4u) << r;
    const std::string erreur = "| erreur Erreur dans la formule : variable inconnue « Var1 », position 1";
    const std::vector<std::string> extremes = LignesDebutant(r, "extremes 0 ");
    ASSERT_EQ(extremes.size(), 3u) << r;
    std::vector<double> maximums;
    for (const std::string& e : extremes) {
        std::istringstream in(e);
        std::string mot, guid;
        double mini = 0, maxi = 0;
        in >> mot >> mot >> guid >> mini >> maxi;
        maximums.push_back(maxi);
    }
    // The runs' maxima differ most often, but both may reach the input's peak: each report is checked
    // against the run just before it.
    for (size_t k = 0; k < rapports.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string var2 = LigneDeColonne(r, rapports[k], "Var2"), var3 = LigneDeColonne(r, rapports[k], "Var3"),
                          var4 = LigneDeColonne(r, rapports[k], "Var4"), var5 = LigneDeColonne(r, rapports[k], "Var5");
        ASSERT_FALSE(var5.empty()) << r;
        EXPECT_EQ(LigneDeColonne(r, rapports[k], "Var1").empty(), k > 0) << r;
        if (k == 0) {
            for (const std::string& c : {var2, var3, var4}) {
                EXPECT_NE(c.find("| erreur -"), std::string::npos) << c;
                EXPECT_EQ(ValeursDeLaColonne(c).size(), 10u) << c;
                for (const std::string& v : ValeursDeLaColonne(c)) EXPECT_NE(v, "-") << c;
            }
        } else {
            // Each column that named Var1 shows its error, none of its old values; what reads them is
            // empty, without an error of its own.
            for (const std::string& c : {var2, var4}) {
                EXPECT_NE(c.find(erreur), std::string::npos) << c;
                EXPECT_EQ(ValeursDeLaColonne(c), std::vector<std::string>(10, "-")) << c;
            }
            EXPECT_NE(var3.find("| erreur -"), std::string::npos) << var3;
            EXPECT_EQ(ValeursDeLaColonne(var3), std::vector<std::string>(10, "-")) << var3;
        }
        // The column reading the input: twice the maximum of the last run plus one.
        const double maxi = maximums[k == 0 ? 0 : k - 1];
        const std::vector<std::string> v5 = ValeursDeLaColonne(var5);
        ASSERT_EQ(v5.size(), 10u) << var5;
        for (const std::string& v : v5) EXPECT_NEAR(std::strtod(v.c_str(), nullptr), 2 * maxi + 1, 1e-3) << var5;
    }
}

// A value of a "tableur colonne" line as a number ("-" gives NaN), whatever its decimal sign.
double Nombre(std::string v) {
    if (v == "-") return NAN;
    for (char& c : v)
        if (c == ',') c = '.';
    return std::strtod(v.c_str(), nullptr);
}

// The recorded input read by a chain (Var1 reads EA1, Var2 reads Var1, Var3 reads EA1 and Var2) and
// by Var4; EA1 deleted from the curve list, then recorded again, and later deleted and imported
// again from a text file: each time every reader is computed from the new EA1 at once, with no
// formula typed again.
TEST_F(ColonneLueSupprimeePirox, LesLectricesRelisentLEntreeEnregistreeOuImporteeDeNouveau) {
    const std::string& nom = kCourbeEntree0;
    std::vector<double> importees;
    {
        std::ofstream f(tmp / "entree.csv", std::ios::binary);
        f << "t;" << nom << "\r\n";
        for (int i = 0; i < 10; ++i) {
            importees.push_back(0.5 * i - 1.25);
            f << i << ';' << importees.back() << "\r\n";
        }
    }
    const std::string supprime = "reponse oui\nliste supprime courbe " + nom + "\n";
    const std::string r = Lance("entrees 0\npoints 10\nte 1 ms\nacquisition\nextremes 0\n"
                                "menu Traitements|Tableur\n"
                                "tableur 1 0 =" + nom + "*2\ntableur 2 0 =Var1+1\ntableur 3 0 =" + nom + "-Var2\n"
                                "tableur 4 0 =" + nom + "\ntableur rapport\n"
                                "controle BoutonListeCourbes\n" + supprime + "tableur rapport\n"
                                // Recorded again, a run that differs from the first.
                                "te 0.2 ms\nacquisition\nrapport\nextremes 0\ntableur rapport\n" +
                                supprime + "reponse texte " + (tmp / "entree.csv") + "\nmenu Fichier|Importation\n"
                                "import 1 abscisse 0\nimport 1 ordonnee 1\ncontrole BoutonValider\n"
                                "attends courbes 5 60\ntableur rapport\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "courbes "), "courbes 5") << r;

    std::vector<size_t> rapports;
    for (size_t p = r.find("tableur | "); p != std::string::npos; p = r.find("tableur | ", p + 1)) rapports.push_back(p);
    ASSERT_EQ(rapports.size(), 4u) << r;
    // The last value of each run: the tenth value shown.
    std::vector<double> dernieres;
    for (const std::string& e : LignesDebutant(r, "extremes 0 ")) {
        std::istringstream in(e);
        std::string mot, guid;
        double mini = 0, maxi = 0, derniere = 0;
        in >> mot >> mot >> guid >> mini >> maxi >> derniere;
        dernieres.push_back(derniere);
    }
    ASSERT_EQ(dernieres.size(), 2u) << r;

    for (size_t k = 0; k < rapports.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<std::vector<double>> v;
        std::vector<std::string> lignes;
        for (const char* colonne : {"Var1", "Var2", "Var3", "Var4"}) {
            lignes.push_back(LigneDeColonne(r, rapports[k], colonne));
            ASSERT_FALSE(lignes.back().empty()) << colonne << "\n" << r;
            std::vector<double> valeurs;
            for (const std::string& x : ValeursDeLaColonne(lignes.back())) valeurs.push_back(Nombre(x));
            ASSERT_EQ(valeurs.size(), 10u) << lignes.back();
            v.push_back(valeurs);
        }
        if (k == 1) {
            // EA1 deleted: what names it gives its error, what reads those is empty.
            for (size_t c = 0; c < 4; ++c) {
                for (double x : v[c]) EXPECT_TRUE(std::isnan(x)) << lignes[c];
                if (c != 1) {
                    EXPECT_NE(lignes[c].find("variable inconnue « " + nom + " »"), std::string::npos) << lignes[c];
                }
            }
            continue;
        }
        for (const std::string& l : lignes) EXPECT_NE(l.find("| erreur -"), std::string::npos) << l;
        // Var4 is EA1: the values imported, or the run's last value as its tenth.
        if (k == 3) {
            for (size_t i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(v[3][i], importees[i]) << lignes[3];
        } else {
            EXPECT_NEAR(v[3][9], dernieres[k / 2], 1e-2 * std::max(1.0, std::abs(dernieres[k / 2]))) << lignes[3];
        }
        for (size_t i = 0; i < 10; ++i) {
            const double ea1 = v[3][i], tolerance = 1e-2 * std::max(1.0, std::abs(ea1));
            EXPECT_NEAR(v[0][i], 2 * ea1, tolerance) << lignes[0];
            EXPECT_NEAR(v[1][i], 2 * ea1 + 1, tolerance) << lignes[1];
            EXPECT_NEAR(v[2][i], -ea1 - 1, tolerance) << lignes[2];
        }
    }
}

} // namespace
