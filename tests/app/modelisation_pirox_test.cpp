// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: input 0 (the
// 50 Hz sine of the default simulated profile) recorded, "Modélisation" opened from the menu, the
// curve dropped on it from the curve list, a sine fitted; after saving, closing and opening the
// document the window, its model curve and the standard deviation and correlation it showed are back. The same run opens "Equations différentielles"
// from the menu and solves an equation, and runs a two-line calculation sheet from the menus. It then
// imports curves of known values and fits them with a parameter held: a line by a user model, a sine
// and an exponential; the fields show what a least-squares fit of the test's own gives.
#include "tests/app/ajustement_essai.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <numbers>
#include <sstream>

namespace {
using namespace std::chrono_literals;

// One parameter as a "modelisation champs" line reports it.
struct TChamp {
    std::string texte;
    double v = NAN;
    bool actif = false;
    std::string aCote;
};

// The parameters of a "modelisation champs" line, by name.
std::map<std::string, TChamp> Champs(const std::string& ligne) {
    std::map<std::string, TChamp> r;
    for (size_t p = ligne.find(" | "); p != std::string::npos;) {
        const size_t q = ligne.find(" | ", p + 3);
        std::istringstream in(ligne.substr(p + 3, q == std::string::npos ? std::string::npos : q - p - 3));
        std::string nom, v;
        TChamp c;
        int actif = 0;
        in >> nom >> c.texte >> v >> actif;
        c.v = std::strtod(v.c_str(), nullptr);
        c.actif = actif != 0;
        std::getline(in >> std::ws, c.aCote);
        r[nom] = c;
        p = q;
    }
    return r;
}

// A number as the window writes it, whatever its decimal sign.
double NombreAffiche(std::string t) {
    std::replace(t.begin(), t.end(), ',', '.');
    char* fin = nullptr;
    const double v = std::strtod(t.c_str(), &fin);
    return fin == t.c_str() ? NAN : v;
}

class ModelisationPirox : public TProgrammeScripte {
protected:
    // A fit of the window with some parameters held and some fields typed first; a new source is
    // dropped and its model chosen (for the catalogue's models, a first fit then gives the fields).
    struct TCasFixe {
        std::string courbe;
        int modele;
        std::string formule;
        std::vector<std::string> noms;
        TModeleEssai f;
        std::vector<std::pair<std::string, std::string>> saisis;
        std::vector<std::string> fixes;
        bool nouvelle;
    };
    // The points of each curve imported.
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> points;
    std::vector<TCasFixe> cas;

    // Writes the curves' files and gives the script's lines: the imports and the fits, each reported.
    std::string AjustementsAvecUnParametreFixe() {
        using std::numbers::pi;
        const double bruit[] = {0.1, -0.1, 0.05, -0.08, 0.1, 0.02, -0.1, 0.07, -0.03, 0.09, -0.06};
        std::ofstream droite(tmp / "droite.csv", std::ios::binary), courbes(tmp / "courbes.csv", std::ios::binary);
        droite << std::setprecision(17) << "xd;Ld\r\n";
        courbes << std::setprecision(17) << "ts;Sn;Ex\r\n";
        for (int i = 0; i < 11; ++i) {
            const double x = i, y = 2 * x + 1 + bruit[i];
            points["Ld"].first.push_back(x);
            points["Ld"].second.push_back(y);
            droite << x << ';' << y << "\r\n";
        }
        for (int i = 0; i < 60; ++i) {
            const double t = i * 0.01;
            const double s = 0.5 + 2 * std::sin(2 * pi * 5 * t + 0.4) + 0.02 * std::sin(1.7 * i + 0.3);
            const double e = 3 * std::exp(2 * t) + 0.02 * std::cos(2.3 * i);
            for (const auto& [nom, y] : {std::pair<std::string, double>{"Sn", s}, {"Ex", e}}) {
                points[nom].first.push_back(t);
                points[nom].second.push_back(y);
            }
            courbes << t << ';' << s << ';' << e << "\r\n";
        }
        const TModeleEssai lineaire = [](double x, const std::vector<double>& p) { return p[0] * x + p[1]; };
        const TModeleEssai sinus = [](double x, const std::vector<double>& p) {
            return p[0] + p[1] * std::sin(2 * pi * p[2] * x + p[3]);
        };
        const TModeleEssai exponentielle = [](double x, const std::vector<double>& p) {
            return p[0] * std::exp(p[1] * x);
        };
        cas = {
            {"Ld", 18, "a*xd+b", {"a", "b"}, lineaire, {{"a", "1"}, {"b", "1.5"}}, {"b"}, true},
            {"Ld", 18, "a*xd+b", {"a", "b"}, lineaire, {{"a", "2,5"}}, {"a"}, false},
            {"Ld", 18, "a*xd+b", {"a", "b"}, lineaire, {}, {}, false},
            {"Sn", 12, "", {"V0", "Vm", "F", "Phi"}, sinus, {{"V0", "0.3"}}, {"V0"}, true},
            {"Sn", 12, "", {"V0", "Vm", "F", "Phi"}, sinus, {{"Phi", "0,2"}}, {"Phi"}, false},
            {"Ex", 6, "", {"a", "b"}, exponentielle, {{"b", "1.9"}}, {"b"}, true},
        };
        std::string script = "reponse texte " + (tmp / "droite.csv") +
                             "\nmenu Fichier|Importation\nimport 1 abscisse 0\nimport 1 ordonnee 1\n"
                             "controle BoutonValider\n"
                             "reponse texte " + (tmp / "courbes.csv") +
                             "\nmenu Fichier|Importation\nimport 1 abscisse 0\nimport 1 ordonnee 1\n"
                             "import 2 abscisse 0\nimport 2 ordonnee 2\ncontrole BoutonValider\n";
        for (const TCasFixe& c : cas) {
            if (c.nouvelle) {
                script += "depose 22 " + c.courbe + "\nmodele " + std::to_string(c.modele) + "\n";
                if (c.modele == 18)
                    script += "controle ComboBoxModeleUser " + c.formule + "\n";
                else
                    script += "calcul 22\nmodelisation champs\n";
            }
            for (const std::string& nom : c.noms) {
                const bool fixe = std::find(c.fixes.begin(), c.fixes.end(), nom) != c.fixes.end();
                script += "modelisation actif " + nom + (fixe ? " 0\n" : " 1\n");
            }
            for (const auto& [nom, texte] : c.saisis) script += "modelisation champ " + nom + " " + texte + "\n";
            script += "calcul 22\nmodelisation champs\n";
        }
        return script;
    }

    // Each fit's fields against the test's own fit from the same start with the same parameters held.
    void VerifieAjustementsAvecUnParametreFixe(const std::string& rapport) {
        EXPECT_EQ(rapport.find(": absent"), std::string::npos) << rapport;
        EXPECT_EQ(rapport.find("n'a pas pu converger"), std::string::npos) << rapport;
        const std::vector<std::string> lignes = LignesDebutant(rapport, "modelisation champs");
        size_t k = 0;
        std::map<std::string, TChamp> avant;
        for (const TCasFixe& c : cas) {
            SCOPED_TRACE(c.courbe + " " + std::to_string(&c - cas.data()));
            if (c.nouvelle) avant.clear();
            if (c.nouvelle && c.modele != 18) {
                ASSERT_LT(k, lignes.size()) << rapport;
                avant = Champs(lignes[k++]);
            }
            ASSERT_LT(k, lignes.size()) << rapport;
            const std::map<std::string, TChamp> apres = Champs(lignes[k++]);
            ASSERT_EQ(apres.size(), c.noms.size()) << lignes[k - 1];
            std::vector<double> depart;
            std::vector<bool> libres;
            for (const std::string& nom : c.noms) {
                double v = avant.count(nom) ? avant.at(nom).v : 0;
                for (const auto& [n, texte] : c.saisis)
                    if (n == nom) v = NombreAffiche(texte);
                depart.push_back(v);
                libres.push_back(std::find(c.fixes.begin(), c.fixes.end(), nom) == c.fixes.end());
            }
            const auto& [x, y] = points.at(c.courbe);
            const std::vector<double> attendus = AjustementEssai(c.f, x, y, depart, libres);
            for (size_t i = 0; i < c.noms.size(); ++i) {
                const std::string& nom = c.noms[i];
                ASSERT_TRUE(apres.count(nom)) << nom << " " << lignes[k - 1];
                const TChamp& champ = apres.at(nom);
                // The field as written (three decimals) and the value behind it.
                EXPECT_NEAR(NombreAffiche(champ.texte), attendus[i], 6e-4 * std::max(1.0, std::fabs(attendus[i])))
                    << nom << " " << lignes[k - 1];
                EXPECT_NEAR(champ.v, attendus[i], 1e-6 * std::max(1.0, std::fabs(attendus[i])))
                    << nom << " " << lignes[k - 1];
                EXPECT_EQ(champ.actif, libres[i]) << nom << " " << lignes[k - 1];
                if (libres[i]) {
                    EXPECT_EQ(champ.aCote.rfind("± ", 0), 0u) << nom << " " << lignes[k - 1];
                } else {
                    EXPECT_EQ(champ.aCote, "fixé") << nom << " " << lignes[k - 1];
                }
            }
            avant = apres;
        }
        EXPECT_EQ(k, lignes.size()) << rapport;
    }
};

TEST_F(ModelisationPirox, SinusAjusteEquationResolueRelus) {
    const std::string doc = tmp / "modele.pirox";
    const std::string& nom = kCourbeEntree0;
    const std::string avant = Lance(
        "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\n"
        "menu Traitements|Modélisation\ndepose 22 " + nom + "\nmodele 12\ncalcul 22\nmodelisation\n"
        "menu Traitements|Calculs spécifiques|Equations différentielles\n"
        "controle NumericEdita 1\ncontrole NumericEditb 1\ncontrole NumericEditCoefExcitation1 2\n"
        "controle NumericEditBorneMax 5\ncontrole CheckBoxDerivee 1\nequadiff calcul\nequadiff\n"
        "enregistre " + doc +
        "\nmenu Traitements|Feuille de Calculs\nfeuille ligne k = 3\nfeuille ligne m = k*k+1\nfeuille calcul\n"
        "controle BoutonListeFonctions\nvaleur ListBoxFonction\ncontrole BoutonAide\n" +
        AjustementsAvecUnParametreFixe() + "quitte\n");
    ASSERT_NE(avant.find("courbe 0 200 " + nom + "\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("refusé"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("pas de fenêtre"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("menu "), std::string::npos) << avant;
    const std::string ligne = DerniereLigne(avant, "modelisation visible");
    ASSERT_FALSE(ligne.empty()) << avant;
    EXPECT_NE(ligne.find("modelisation visible | modele Sinus | source " + nom + " | resultat Modèle de " + nom),
              std::string::npos)
        << ligne;
    EXPECT_NE(ligne.find("| graphe 1"), std::string::npos) << ligne;
    EXPECT_NEAR(ValeurDeLigne(ligne, "F", '='), 50, 0.5) << ligne;

    const std::string equation = DerniereLigne(avant, "equadiff ");
    EXPECT_NE(equation.find("equadiff visible | Equation Différentielle : a.y' + b.y = K | Solution 1000 graphe "),
              std::string::npos)
        << equation;
    EXPECT_NE(equation.find("| Solution Dérivée 1000 graphe "), std::string::npos) << avant;

    EXPECT_EQ(DerniereLigne(avant, "feuille "), "feuille visible | k = 3 => k = 3 | m = k*k+1 => m = 10") << avant;
    // The sheet's function list, read from the shipped file, and its help page, shipped.
    EXPECT_EQ(DerniereLigne(avant, "valeur ListBoxFonction"), "valeur ListBoxFonction 2 //") << avant;
    EXPECT_NE(DerniereLigne(avant, "page d'aide ").find("/Aide pirox_FRA/2792.html"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("est introuvable"), std::string::npos) << avant;

    // The standard deviation and correlation shown after the fit.
    ASSERT_NE(ligne.find("| affiche "), std::string::npos) << ligne;
    const std::string affiche = ligne.substr(ligne.find("| affiche "));
    const std::string nulle = "Coefficient de Corrélation = 0";
    EXPECT_NE(affiche.compare(affiche.size() - std::min(affiche.size(), nulle.size()), nulle.size(), nulle), 0)
        << ligne;

    const std::string apres = Lance("ouvre " + doc + "\nmodelisation\nequadiff\nquitte\n");
    const std::string relue = DerniereLigne(apres, "modelisation ");
    EXPECT_EQ(relue.substr(0, relue.find("| ecart")), ligne.substr(0, ligne.find("| ecart"))) << apres;
    // Read back: the same figures shown, recomputed without a new fit.
    ASSERT_NE(relue.find("| affiche "), std::string::npos) << apres;
    EXPECT_EQ(relue.substr(relue.find("| affiche ")), affiche) << apres;
    EXPECT_NEAR(ValeurDeLigne(relue, "ecart"), ValeurDeLigne(ligne, "ecart"), 1e-9 * ValeurDeLigne(ligne, "ecart"))
        << apres;
    EXPECT_NEAR(ValeurDeLigne(relue, "correlation"), ValeurDeLigne(ligne, "correlation"), 1e-9) << apres;
    EXPECT_NE(DerniereLigne(apres, "equadiff ").find("| Solution 1000 graphe "), std::string::npos) << apres;

    VerifieAjustementsAvecUnParametreFixe(avant);
}

} // namespace
