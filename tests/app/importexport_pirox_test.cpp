// The real program under Xvfb, driven by its test script hook: "Importation" of a two-column CSV
// file paired in the import window, then "Exportation" of the curve to a tab-separated text file
// that holds the same values. The curves of a document of 8 curves of 4 million points imported:
// the read runs while the window answers, and Escape stops it.
#include "tests/app/programme_scripte.h"

#include "core/base/xml/fichierblocs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

// A native document of n curves of `points` points each, written as the program saves one (UTF-16
// with its mark): abscissa i / 1000, ordinate (i % 1000) / 8, the same in every curve.
void EcritDocument(const std::string& chemin, int courbes, size_t points) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    auto ecrit = [&](const std::string& texte) {
        std::string o;
        fichierblocs::AjouteUtf16LE(o, texte);
        f.write(o.data(), static_cast<std::streamsize>(o.size()));
    };
    // The values' digits, as UTF-16 already: 16 hexadecimal digits of each value's bits, highest first.
    auto chiffres = [&](double (*valeur)(size_t)) {
        static const char hex[] = "0123456789ABCDEF";
        std::string o(points * 32, '\0');
        for (size_t i = 0; i < points; ++i) {
            const double v = valeur(i);
            uint64_t b = 0;
            std::memcpy(&b, &v, 8);
            for (int k = 0; k < 16; ++k) o[i * 32 + static_cast<size_t>(k) * 2] = hex[(b >> (60 - 4 * k)) & 0xF];
        }
        return o;
    };
    const std::string abscisses = chiffres([](size_t i) { return static_cast<double>(i) / 1000; });
    const std::string ordonnees = chiffres([](size_t i) { return static_cast<double>(i % 1000) / 8; });
    auto idf = [](int n) {
        char t[40];
        std::snprintf(t, sizeof t, "{%08X-0000-4000-8000-00000000%04X}", 0x5EED0000u, static_cast<unsigned>(n));
        return std::string(t);
    };
    auto variable = [&](int k, bool x) {
        const std::string balise = x ? "DonneesX" : "DonneesY";
        const std::string nom = "V" + std::to_string(k) + (x ? "_X" : "");
        ecrit(" <" + std::string(x ? "DATAX" : "DATAY") + "><" + balise + " TYPE=\"TCourbe1D\">\r\n <IDFTEXT>" +
              idf(3 * k + (x ? 1 : 2)) + "</IDFTEXT>\r\n <FORMULE></FORMULE>\r\n <COURBEX>" + (x ? "True" : "False") +
              "</COURBEX>\r\n <NBDATA>" + std::to_string(points) + "</NBDATA>\r\n <DONNEES>");
        const std::string& d = x ? abscisses : ordonnees;
        f.write(d.data(), static_cast<std::streamsize>(d.size()));
        ecrit("</DONNEES>\r\n <COULEUR>255</COULEUR>\r\n <MULTIPLEPRIVILIGIE>0</MULTIPLEPRIVILIGIE>\r\n <NOM>" + nom +
              "</NOM>\r\n <NOMCOMPLEXE>" + nom + "</NOMCOMPLEXE>\r\n <UNITE></UNITE>\r\n <PREFIXEUNITE>10</PREFIXEUNITE>\r\n"
              " <MINPLAGECAPTEUR>NAN</MINPLAGECAPTEUR>\r\n <MAXPLAGECAPTEUR>NAN</MAXPLAGECAPTEUR>\r\n"
              " <PRECISIONPOURTABLEUR>-1</PRECISIONPOURTABLEUR>\r\n <ACTIVEMESSAGE>True</ACTIVEMESSAGE>\r\n"
              " <STYLE>0</STYLE>\r\n <ETAT>0</ETAT>\r\n <NUMEROINDEX>1</NUMEROINDEX>\r\n <LSB>NAN</LSB>\r\n</" +
              balise + ">\r\n</" + (x ? "DATAX" : "DATAY") + ">\r\n");
    };
    f.write("\xFF\xFE", 2);
    ecrit("<BLOC-COURBES TYPE=\"TCourbes2D\">\r\n <LESCOURBES><C Nb=\"" + std::to_string(courbes) + "\">");
    for (int k = 0; k < courbes; ++k) {
        ecrit("<C" + std::to_string(k) + " TYPE=\"TCourbe2D\">\r\n <IDFTEXT>" + idf(3 * k) +
              "</IDFTEXT>\r\n <C3D_TEXT></C3D_TEXT>\r\n <TYPEABSISSECALCUL>0</TYPEABSISSECALCUL>\r\n");
        variable(k, true);
        variable(k, false);
        ecrit(" <MASQUERX>False</MASQUERX>\r\n <IDFCAPTEUR></IDFCAPTEUR>\r\n <IDFCAPTEURX></IDFCAPTEURX>\r\n"
              " <POINTZEROHISTO>NAN</POINTZEROHISTO>\r\n"
              " <CLASSDECOURBETEXT>{00000000-0000-0000-0000-000000000000}</CLASSDECOURBETEXT>\r\n"
              " <AVECX>True</AVECX>\r\n <EQUATIONY_TEXT></EQUATIONY_TEXT>\r\n</C" +
              std::to_string(k) + ">\r\n\r\n");
    }
    ecrit("</C></LESCOURBES>\r\n <INDEXCOULEUR>2</INDEXCOULEUR>\r\n</BLOC-COURBES>\r\n");
    EXPECT_TRUE(f.good()) << chemin;
}

// "Importation" of a document of 8 curves of 4 million points (a file of 2 GiB): the read runs on its
// own thread, the window answering a ping while it is held under way, and Escape on its progress
// window stops it: nothing imported, nothing said. A small document's curves then come in, and the
// large one's when its read is let go.
TEST_F(ImportExportPirox, UnGrosDocumentSeLitSansFigerLaFenetreEtEchapLArrete) {
    const std::string grand = tmp / "grand.pirox", petit = tmp / "petit.pirox";
    EcritDocument(grand, 8, 4'000'000);
    EcritDocument(petit, 2, 5);
    const std::string r = Lance("rapport\n"
                                // Held after its first piece: the window answers, then Escape.
                                "lecture retiens\nreponse texte " + grand + "\nmenu Fichier|Importation\n"
                                "lecture attends\nping\nlecture echap\nlecture lache\nattends menus 600\nping\nrapport\n"
                                // The small document brings its curves.
                                "reponse texte " + petit + "\nmenu Fichier|Importation\nattends menus 600\nping\nrapport\n"
                                // Let go, the large one comes in whole.
                                "reponse texte " + grand + "\nmenu Fichier|Importation\nattends menus 600\nrapport\nmemoire\n"
                                "quitte\n");
    std::remove(grand.c_str());
    EXPECT_NE(r.find("lecture attends retenue\n"), std::string::npos) << r;
    EXPECT_NE(r.find("lecture echap retenue\n"), std::string::npos) << r;
    const std::vector<std::string> pings = LignesDebutant(r, "ping ");
    ASSERT_EQ(pings.size(), 3u) << r;
    EXPECT_EQ(pings[0].rfind("ping lecture 1 | ", 0), 0u) << r;
    EXPECT_EQ(pings[1].rfind("ping lecture 0 | ", 0), 0u) << r;
    EXPECT_EQ(pings[2].rfind("ping lecture 0 | ", 0), 0u) << r;
    const std::vector<std::string> courbes = LignesDebutant(r, "courbes ");
    ASSERT_EQ(courbes.size(), 4u) << r;
    const int avant = std::stoi(courbes[0].substr(8));
    EXPECT_EQ(courbes[1], courbes[0]) << r;
    EXPECT_EQ(courbes[2], "courbes " + std::to_string(avant + 2)) << r;
    EXPECT_EQ(courbes[3], "courbes " + std::to_string(avant + 10)) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    // The values decoded into their columns as the file is read (512 MB): no text of the 2 GiB file
    // is ever held whole.
    const std::string memoire = DerniereLigne(r, "memoire ");
    ASSERT_FALSE(memoire.empty()) << r;
    EXPECT_LT(std::stol(memoire.substr(8)), 1500) << r;
}

} // namespace
