// The real program under Xvfb, driven by its test script hook: "Importation" of a two-column CSV
// file paired in the import window, then "Exportation" of the curve to a tab-separated text file
// that holds the same values.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

class ImportExportPirox : public TProgrammeScripte {};

TEST_F(ImportExportPirox, CsvImportedThenExportedAsText) {
    const std::vector<std::pair<double, double>> points = {{0, 1.5}, {0.5, -2.25}, {1, 3e-5}, {1.5, 12345.5}};
    std::ostringstream csv;
    csv << "temps;tension\r\n";
    for (const auto& [x, y] : points) csv << x << ';' << y << "\r\n";
    std::ofstream(tmp / "deux.csv", std::ios::binary) << csv.str();
    const std::string sortie = tmp / "retour.txt";

    const std::string r = Lance("reponse texte " + (tmp / "deux.csv") +
                                    "\n"
                                    "menu Fichier|Importation\n"
                                    "import 1 abscisse 0\n"
                                    "import 1 ordonnee 1\n"
                                    "controle BoutonValider\n"
                                    "attends courbes 1 60\n"
                                    "rapport\n"
                                    "reponse texte " +
                                    sortie +
                                    "\n"
                                    "menu Fichier|Exportation\n"
                                    "controle BoutonToutAjouter\n"
                                    "controle SeparateurTabulation 1\n"
                                    "controle BoutonValider\n"
                                    "quitte\n",
                                120s, {{"LANG", "fr_FR.UTF-8"}});
    EXPECT_NE(r.find("dialogue Importation de Courbes\n"), std::string::npos) << r;
    EXPECT_NE(r.find("import 1 abscisse temps\n"), std::string::npos) << r;
    EXPECT_NE(r.find("import 1 ordonnee tension\n"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "courbes "), "courbes 1") << r;
    EXPECT_NE(r.find("dialogue Enregistrer\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;

    // The text file: the names, then the values with "," decimals, separated by tabs.
    std::istringstream lu(LitFichierTest(sortie));
    std::string ligne;
    ASSERT_TRUE(std::getline(lu, ligne)) << r;
    EXPECT_EQ(ligne, "temps\ttension\r");
    for (const auto& [x, y] : points) {
        ASSERT_TRUE(std::getline(lu, ligne));
        for (char& c : ligne)
            if (c == ',') c = '.';
        std::istringstream valeurs(ligne);
        double lx = NAN, ly = NAN;
        valeurs >> lx >> ly;
        EXPECT_EQ(lx, x) << ligne;
        EXPECT_EQ(ly, y) << ligne;
    }
    EXPECT_FALSE(std::getline(lu, ligne)) << ligne;
}

} // namespace
