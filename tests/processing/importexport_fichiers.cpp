// Curves exchanged with spreadsheets as text and CSV files: export, names of the columns, import,
// and damaged files.
#include "../chemins_construction.h"
#include "processing/importexport/importexport.h"
#include "processing/racine/etattraitement.h"
#include "core/base/texte/fctguid.h"
#include "shared/traitement.h"
#include "tests/core/sans_blocage.h"
#include "tests/processing/courbes_document.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

class ImportExport : public DocumentCourbes {
public:
    void SetUp() override {
        DocumentCourbes::SetUp();
        etat_traitement::SetEdition(edition.Get());
        char modele[] = "/tmp/pirox-importexport-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier = modele;
    }
    void TearDown() override {
        etat_traitement::SetEdition(nullptr);
        fs::remove_all(dossier);
        DocumentCourbes::TearDown();
    }

    std::string Chemin(const std::string& nom) const { return dossier + "/" + nom; }
    std::string Fichier(const std::string& nom, const std::string& contenu) const {
        std::ofstream(Chemin(nom), std::ios::binary) << contenu;
        return Chemin(nom);
    }
    static std::string Contenu(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string Idf(const ComPtr<ICourbe2D>& c) {
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        return GUIDToString(g);
    }
    std::string Exporter(const std::string& liste, char decimale = ',', char separateur = ';') {
        const std::string chemin = Chemin("export.txt");
        OleCheck(exporteur->ExportTXT(chemin, static_cast<uint8_t>(decimale), static_cast<uint8_t>(separateur), liste));
        return Contenu(chemin);
    }
    std::pair<std::string, bool> EnTete(const std::string& chemin, char separateur = ';') {
        std::string noms;
        WordBool ok = 0;
        OleCheck(importeur->LireEnTete(chemin, static_cast<uint8_t>(separateur), &noms, &ok));
        return {noms, ok != 0};
    }
    int NombreCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICourbe2D> CourbeNommee(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbe(nom, c.Put()));
        return c;
    }
    // Imports the pairs of columns and returns the curves made.
    std::string Importer(const std::string& chemin, const std::string& noms, const std::string& indices,
                         bool international, bool premiereLigne) {
        std::string liste;
        return Echec(importeur->Import(chemin, &liste, noms, indices, international ? WB_TRUE : WB_FALSE,
                                       premiereLigne ? WB_TRUE : WB_FALSE));
    }
    static void ValeursAttendues(const std::vector<double>& lues, const std::vector<double>& attendues,
                                 const std::string& quoi) {
        ASSERT_EQ(lues.size(), attendues.size()) << quoi;
        for (size_t i = 0; i < lues.size(); ++i) {
            if (std::isnan(attendues[i]))
                EXPECT_TRUE(std::isnan(lues[i])) << quoi << " " << i << " " << lues[i];
            else
                EXPECT_EQ(lues[i], attendues[i]) << quoi << " " << i;
        }
    }

    std::string dossier;
    ComPtr<IExport> exporteur = TExceptionCOM::Create<TExport>();
    ComPtr<IImport> importeur = TExceptionCOM::Create<TImport>();
};

const double nan = NAN;

TEST_F(ImportExport, ExportOctetPourOctet) {
    // t, U with their own abscissa, 0.5 s apart: ";" between fields, decimal comma.
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx("U", "t", "V", "s", 3, WB_FALSE, WB_TRUE, c.Put()));
    Remplir(Variable(c, true), {0, 0.5, 1});
    Remplir(Variable(c, false), {1.25, -2.5, 1e-6});
    EXPECT_EQ(Exporter(Idf(c)), "t;U\r\n0;1,25\r\n0,5;-2,5\r\n1;1E-6\r\n");
    // The decimal character asked for, whatever the system's; tabs and points.
    EXPECT_EQ(Exporter(Idf(c) + "\r\n", '.', '\t'), "t\tU\r\n0\t1.25\r\n0.5\t-2.5\r\n1\t1E-6\r\n");
    // An empty list: one CR LF.
    EXPECT_EQ(Exporter(""), "\r\n");
    // 3 then 5 points: 5 rows, the last two starting with two empty fields; NaN and infinities.
    ComPtr<ICourbe2D> d;
    OleCheck(courbes->CreationCourbe2DEx("V", "x", "", "", 5, WB_FALSE, WB_TRUE, d.Put()));
    Remplir(Variable(d, true), {1, 2, 3, 4, 5});
    Remplir(Variable(d, false), {nan, INFINITY, -INFINITY, 123456789012345.0, 1e15});
    EXPECT_EQ(Exporter(Idf(c) + "\n" + Idf(d)),
              "t;U;x;V\r\n0;1,25;1;NAN\r\n0,5;-2,5;2;INF\r\n1;1E-6;3;-INF\r\n;;4;123456789012345\r\n;;5;1E15\r\n");
    // A curve without its own abscissa gives its ordinate column only.
    ComPtr<ICourbe2D> e;
    OleCheck(courbes->CreationCourbe2DEx("W", "i", "", "", 2, WB_FALSE, WB_FALSE, e.Put()));
    Remplir(Variable(e, false), {7, 8});
    EXPECT_EQ(Exporter(Idf(e) + "\r\n" + Idf(c)), "W;t;U\r\n7;0;1,25\r\n8;0,5;-2,5\r\n;1;1E-6\r\n");
    // An identifier of no curve is passed over.
    EXPECT_EQ(Exporter("{00000000-0000-0000-0000-000000000001}\r\n" + Idf(c), ',', ';'),
              "t;U\r\n0;1,25\r\n0,5;-2,5\r\n1;1E-6\r\n");
}

TEST_F(ImportExport, ExportNomsEtCodage) {
    // A name holding the separator is quoted; the file is Windows-1252 when every character fits.
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx("Intensité", "t", "", "", 2, WB_FALSE, WB_TRUE, c.Put()));
    Remplir(Variable(c, true), {0, 1});
    Remplir(Variable(c, false), {2, 3});
    EXPECT_EQ(Exporter(Idf(c), ',', ';'), "t;Intensit\xE9\r\n0;2\r\n1;3\r\n");
    EXPECT_EQ(Exporter(Idf(c), ',', '\xE9'), "t\xE9\"Intensit\xE9\"\r\n0\xE9" "2\r\n1\xE9" "3\r\n");
    // Greek letters have no place in Windows-1252: UTF-8 with its byte-order mark, nothing lost.
    ComPtr<ICourbe2D> g;
    OleCheck(courbes->CreationCourbe2DEx("ω", "Δt", "", "", 1, WB_FALSE, WB_TRUE, g.Put()));
    Remplir(Variable(g, true), {0.5});
    Remplir(Variable(g, false), {7});
    EXPECT_EQ(Exporter(Idf(g)), "\xEF\xBB\xBF" "Δt;ω\r\n0,5;7\r\n");
    // Both read back by the import.
    EXPECT_EQ(EnTete(Chemin("export.txt")), std::make_pair(std::string("Δt\r\nω\r\n"), true));
}

TEST_F(ImportExport, ExportEchoueSansToucherAuFichierPrecedent) {
    const std::string chemin = Fichier("precedent.csv", "ancien contenu\r\n");
    EXPECT_EQ(Echec(exporteur->ExportCSV(chemin, ',', ';', "pas un identifiant")),
              "« pas un identifiant » n'est pas un identifiant de courbe correct");
    EXPECT_EQ(Contenu(chemin), "ancien contenu\r\n");
    const std::string absent = dossier + "/absent/export.csv";
    EXPECT_EQ(Echec(exporteur->ExportCSV(absent, ',', ';', "")), "Impossible de créer le fichier " + absent);
    // A successful export replaces the file and leaves no temporary file behind.
    OleCheck(exporteur->ExportCSV(chemin, ',', ';', ""));
    EXPECT_EQ(Contenu(chemin), "\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
}

TEST_F(ImportExport, NomsDesColonnes) {
    struct Cas {
        std::string contenu;
        char separateur;
        std::string noms;
        bool ok;
    };
    std::string vingtSept;
    for (int i = 0; i < 27; ++i)
        vingtSept += (i ? ";" : "") + std::to_string(i);
    std::string lettres;
    for (char l = 'A'; l <= 'Z'; ++l)
        lettres += std::string(1, l) + "\r\n";
    const Cas cas[] = {
        {"1;2;3\r\n4;5;6\r\n", ';', "A\r\nB\r\nC\r\n", false},
        {"t;U\r\n0;1\r\n", ';', "t\r\nU\r\n", true},
        {"t;U\n0;1\n", ';', "t\r\nU\r\n", true},           // LF line ends
        {"t;U\r0;1\r", ';', "t\r\nU\r\n", true},           // CR line ends
        {"t\tU;I\r\n", ',', "t\r\nU\r\nI\r\n", true},       // tabs and ";" count as the separator
        {"t,U\r\n0.5,1\r\n", ',', "t\r\nU\r\n", true},
        {"t;U;\r\n", ';', "t\r\nU\r\n\r\n", true},          // a trailing separator: a last empty name
        {"", ';', "\r\n", true},
        {" t ;1,5\r\n", ';', "A\r\nB\r\n", false},          // "1,5" is a number: the first line is data
        {"\"U;1\";t\r\n", ';', "U;1\r\nt\r\n", true},       // a quoted name keeps its separator
        {vingtSept + "\r\n", ';', lettres + "AA\r\n", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(EnTete(Fichier("entete.txt", c.contenu), c.separateur), std::make_pair(c.noms, c.ok))
            << c.contenu;
}

TEST_F(ImportExport, ImportDesExemples) {
    // Names, then a units line, then data, read without the first line: the units line is not
    // stored and adds no point. U(t) gives U_t_.
    const std::string f = Fichier("mesures.txt", "t;U(t);I\r\ns;V;A\r\n0;1,5;3\r\n0.5;2,5\r\n1;3,5;\r\n");
    EXPECT_EQ(Importer(f, "t\r\nU(t)\r\nI\r\n", "0\r\n1\r\n0\r\n2\r\n", false, false), "");
    auto u = CourbeNommee("U_t_");
    ASSERT_TRUE(u);
    ValeursAttendues(X(u), {0, 0.5, 1}, "t");
    ValeursAttendues(Y(u), {1.5, 2.5, 3.5}, "U");
    // A shorter column is not stretched: its missing cells are NaN.
    auto i = CourbeNommee("I");
    ASSERT_TRUE(i);
    ValeursAttendues(Y(i), {3, nan, nan}, "I");
    // Leading lines without any number are not stored; an empty column gives no points.
    const std::string g = Fichier("vide.txt", "a;b;c\r\n;x;\r\n;;\r\n1;2;\r\n3;4;\r\n");
    EXPECT_EQ(Importer(g, "a\r\nb\r\nc\r\n", "0\r\n1\r\n0\r\n2\r\n", false, false), "");
    ValeursAttendues(Y(CourbeNommee("b")), {2, 4}, "b");
    ValeursAttendues(X(CourbeNommee("b")), {1, 3}, "a");
    EXPECT_EQ(Y(CourbeNommee("c")).size(), 0u);
}

TEST_F(ImportExport, ImportDUnCsvDeCalcAvecVirguleDecimale) {
    // data/calc_virgule_decimale.csv: written by hand as LibreOffice Calc saves a sheet as CSV in a
    // French setting: ";" between fields, decimal comma, UTF-8 without byte-order mark, LF line ends,
    // a text cell holding the separator in double quotes, empty trailing cells kept as ";", numbers as
    // shown (6,02E+23).
    const std::string f = std::string(CheminSource()) + "/tests/processing/data/calc_virgule_decimale.csv";
    const auto [noms, ok] = EnTete(f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(noms, "Temps (s)\r\nTension U (V)\r\nIntensité\r\nRemarque\r\n");
    EXPECT_EQ(Importer(f, noms, "0\n1\n0\n2\n", false, false), "");
    auto u = CourbeNommee("Tension U _V_");
    ASSERT_TRUE(u);
    ValeursAttendues(X(u), {0, 0.5, 1, 1.5, 2}, "t");
    ValeursAttendues(Y(u), {0, 1.25, 2.5, 3.75, 6.02e23}, "U");
    std::string nomX;
    OleCheck(Variable(u, true)->Get_Nom(&nomX));
    EXPECT_EQ(nomX, "Temps _s_");
    ValeursAttendues(Y(CourbeNommee("Intensité")), {0.12, 0.1, -0.05, nan, nan}, "I");
}

TEST_F(ImportExport, ImportInternationalEtFinsDeLigne) {
    // International CSV: commas separate, "." marks the decimals; LF, CR and CR LF line ends alike.
    for (const std::string fin : {"\n", "\r", "\r\n"}) {
        const std::string f =
            Fichier("international.csv", "x,y" + fin + "0.5,1e3" + fin + "1.5, -2.25 " + fin + "2.5,+4E-2" + fin);
        const std::string nom = "y" + std::to_string(fin.size()) + std::to_string(fin[0]);
        EXPECT_EQ(Importer(f, "x\n" + nom + "\n", "0\n1\n", true, false), "");
        auto c = CourbeNommee(nom);
        ASSERT_TRUE(c);
        ValeursAttendues(X(c), {0.5, 1.5, 2.5}, "x");
        ValeursAttendues(Y(c), {1000, -2.25, 0.04}, "y");
    }
    // Without names, from the first line; a tab separates in the local format.
    const std::string g = Fichier("sansnoms.txt", "1\t10\n2\t20\n");
    EXPECT_EQ(Importer(g, "A\nB\n", "0\n1\n", false, true), "");
    ValeursAttendues(Y(CourbeNommee("B")), {10, 20}, "B");
}

TEST_F(ImportExport, CellulesLuesSurPlace) {
    // Each cell alone in column b of a two-column file (a = 1), in the local format: the value read,
    // NaN for a cell that is there but not a number; the file's line ends vary.
    struct Cas {
        std::string cellule;
        double attendue;
    };
    const std::string longue64 = "0," + std::string(61, '0') + "5";  // 64 characters: read
    const std::string longue65 = "0," + std::string(62, '0') + "5";  // 65: not a number
    const Cas cas[] = {
        {"1,5E+3", 1500},
        {"-2,5e-3", -0.0025},
        {"1,e2", 100},
        {",5", 0.5},
        {"-,5", -0.5},
        {"5,", 5},
        {"+4,35", 4.35},
        {" 1,5 ", 1.5},
        {"1.25", 1.25},
        {"-0", -0.0},
        {"9007199254740993", 9007199254740992.0},  // past 2^53: rounded to even
        {"0,12345678901234567890123", 0.12345678901234567890123},
        {"1e22", 1e22},
        {"1e23", 1e23},
        {"1,5e-300", 1.5e-300},
        {longue64, 5e-62},
        {longue65, nan},
        {"1e400", nan},
        {"1e", nan},
        {"1e+", nan},
        {"1,2,3", nan},
        {"1 5", nan},
        {"+-1", nan},
        {"--1", nan},
        {",", nan},
        {"-", nan},
        {"abc", nan},
        {"\"2,5\"", 2.5},
        {"-INF", -INFINITY},
        {"+INF", INFINITY},
    };
    int n = 0;
    for (const auto& c : cas)
        for (const std::string fin : {"\r\n", "\n", "\r", ""}) {
            const std::string nom = "b" + std::to_string(++n);
            const std::string f = Fichier("cellule.txt", "a;" + nom + "\r\n1;" + c.cellule + fin);
            ASSERT_EQ(Importer(f, "a\n" + nom + "\n", "0\n1\n", false, false), "") << c.cellule;
            auto courbe = CourbeNommee(nom);
            ASSERT_TRUE(courbe) << c.cellule;
            const auto y = Y(courbe);
            ASSERT_EQ(y.size(), 1u) << c.cellule;
            if (std::isnan(c.attendue)) {
                EXPECT_TRUE(std::isnan(y[0])) << c.cellule << " " << y[0];
            } else {
                EXPECT_EQ(y[0], c.attendue) << c.cellule;
                EXPECT_EQ(std::signbit(y[0]), std::signbit(c.attendue)) << c.cellule;
            }
        }
}

TEST_F(ImportExport, LignesLuesSurPlace) {
    struct Cas {
        std::string contenu;
        bool international;
        std::vector<double> x, y;
    };
    const Cas cas[] = {
        // Empty cells and lines, a last line without end and a trailing separator.
        {"a;b\r\n1;2\r\n\r\n;3\r\n4;\r\n5;6;", false, {1, nan, nan, 4, 5}, {2, nan, 3, nan, 6}},
        {"a;b\n1;2\n\n;3\n4;\n5;6", false, {1, nan, nan, 4, 5}, {2, nan, 3, nan, 6}},
        {"a;b\r1;2\r\r;3\r4;\r5;6\r", false, {1, nan, nan, 4, 5}, {2, nan, 3, nan, 6}},
        // A quoted cell holding the separator before the chosen columns.
        {"n;a;b\r\n\"x;y\";1;2\r\n\"\";3,5;4\r\n", false, {1, 3.5}, {2, 4}},
        // A tab separates in the local format; the comma separates in the international one.
        {"a\tb\r\n1,5\t2\r\n", false, {1.5}, {2}},
        {"a,b\r\n1,5\r\n2.5,1e3\r\n", true, {1, 2.5}, {5, 1000}},
        // Extra cells are left, missing ones are NaN.
        {"a;b\r\n1;2;3;4\r\n5\r\n", false, {1, 5}, {2, nan}},
    };
    int n = 0;
    for (const auto& c : cas) {
        const std::string nom = "y" + std::to_string(++n);
        const bool trois = c.contenu[0] == 'n';
        const std::string f = Fichier("lignes.txt", c.contenu);
        ASSERT_EQ(Importer(f, (trois ? "n\na\n" : "a\n") + nom + "\n", trois ? "1\n2\n" : "0\n1\n", c.international,
                           false),
                  "")
            << c.contenu;
        auto courbe = CourbeNommee(nom);
        ASSERT_TRUE(courbe) << c.contenu;
        ValeursAttendues(X(courbe), c.x, c.contenu);
        ValeursAttendues(Y(courbe), c.y, c.contenu);
    }
}

TEST_F(ImportExport, NombresLusCommeFromChars) {
    // Numbers as programs write them, read to the same double as std::from_chars gives, with a
    // decimal comma or point.
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> mantisse(-10, 10);
    std::uniform_int_distribution<int> puissance(-30, 30);
    const char* formats[] = {"%.17g", "%.9f", "%.4f", "%.6g", "%.12f", "%.3e", "%.15E", "%g"};
    std::string contenu = "a;b\n";
    std::vector<double> attendues;
    for (int i = 0; i < 4000; ++i) {
        const double v = mantisse(gen) * std::pow(10.0, puissance(gen));
        char texte[64];
        std::snprintf(texte, sizeof texte, formats[i % 8], v);
        double lue = 0;
        const auto r = std::from_chars(texte, texte + std::strlen(texte), lue);
        ASSERT_EQ(r.ec, std::errc()) << texte;
        attendues.push_back(lue);
        std::string cellule = texte;
        if (i % 2 == 0)
            for (char& ch : cellule)
                if (ch == '.') ch = ',';
        contenu += std::to_string(i) + ";" + cellule + "\n";
    }
    const std::string f = Fichier("nombres.txt", contenu);
    ASSERT_EQ(Importer(f, "a\nb\n", "0\n1\n", false, false), "");
    const auto y = Y(CourbeNommee("b"));
    ASSERT_EQ(y.size(), attendues.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(y[i]), std::bit_cast<uint64_t>(attendues[i])) << i << " " << attendues[i];
}

TEST_F(ImportExport, GrandFichierLuParBlocs) {
    // A file of several MB read by blocks: line ends of all three kinds (a CR LF may be cut between
    // two blocks), a text line longer than a block, long lines first and short ones after, so that
    // the room first guessed for the points is outgrown; a last line without end.
    std::string contenu = "a;b\r\n";
    std::vector<double> x, y;
    const char* fins[] = {"\r\n", "\r", "\n"};
    for (int i = 0; i < 2000; ++i) {
        contenu += std::to_string(i) + ";" + std::to_string(i) + ",25;" + std::string(300, 'z') + fins[i % 3];
        x.push_back(i);
        y.push_back(i + 0.25);
    }
    contenu += ";" + std::string(700'000, 'w') + "\n";
    x.push_back(nan);
    y.push_back(nan);
    for (int i = 0; i < 300'000; ++i) {
        contenu += std::to_string(i % 97) + ";-" + std::to_string(i) + fins[(i / 7) % 3];
        x.push_back(i % 97);
        y.push_back(-i);
    }
    contenu += "1;2";
    x.push_back(1);
    y.push_back(2);
    const std::string f = Fichier("grand.txt", contenu);
    ASSERT_EQ(Importer(f, "a\nb\n", "0\n1\n", false, false), "");
    auto c = CourbeNommee("b");
    ASSERT_TRUE(c);
    ValeursAttendues(X(c), x, "a");
    ValeursAttendues(Y(c), y, "b");
}

TEST_F(ImportExport, MarqueUtf8EtTexteEndommageLoin) {
    // The byte-order mark is not part of the first cell.
    const std::string m = Fichier("marque.txt", "\xEF\xBB\xBF" "1;2\n3;4\n");
    EXPECT_EQ(Importer(m, "A\nB\n", "0\n1\n", false, true), "");
    ValeursAttendues(X(CourbeNommee("B")), {1, 3}, "A");
    // A NUL byte, or invalid UTF-8 after the mark, far into the file: refused, and no curve is left.
    const int avant = NombreCourbes();
    std::string lignes;
    for (int i = 0; i < 100'000; ++i)
        lignes += std::to_string(i) + ";1,5\n";
    const std::string nul = Fichier("nul.txt", "a;b\n" + lignes + std::string("7;\0\n", 4) + lignes);
    const std::string latin = Fichier("latin.txt", "\xEF\xBB\xBF" "a;b\n" + lignes + "7;caf\xE9\n");
    for (const std::string& f : {nul, latin})
        EXPECT_EQ(Importer(f, "a\nb\n", "0\n1\n", false, false), "Le fichier " + f + " n'est pas un fichier texte");
    EXPECT_EQ(NombreCourbes(), avant);
}

TEST_F(ImportExport, ExportPuisImportRendentLesCourbes) {
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx("U 1", "t", "", "", 4, WB_FALSE, WB_TRUE, c.Put()));
    const std::vector<double> x = {0, 1.0 / 3, 2e-7, 1e20}, y = {-1.5, 123.456, nan, 42};
    Remplir(Variable(c, true), x);
    Remplir(Variable(c, false), y);
    // With a blank as separator the name is quoted, and read back whole.
    EXPECT_EQ(Exporter(Idf(c), '.', ' ').substr(0, 10), "t \"U 1\"\r\n0");
    EXPECT_EQ(EnTete(Chemin("export.txt"), ' '), std::make_pair(std::string("t\r\nU 1\r\n"), true));
    const std::string chemin = Chemin("aller_retour.csv");
    OleCheck(exporteur->ExportCSV(chemin, ',', ';', Idf(c)));
    const auto [noms, ok] = EnTete(chemin);
    EXPECT_TRUE(ok);
    EXPECT_EQ(noms, "t\r\nU 1\r\n");
    EXPECT_EQ(Importer(chemin, "t\r\nRetour\r\n", "0\r\n1\r\n", false, false), "");
    auto r = CourbeNommee("Retour");
    ASSERT_TRUE(r);
    const auto X2 = X(r), Y2 = Y(r);
    ASSERT_EQ(X2.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(X2[i], x[i], 1e-14 * std::fabs(x[i])) << i;
        if (std::isnan(y[i])) EXPECT_TRUE(std::isnan(Y2[i]));
        else EXPECT_EQ(Y2[i], y[i]);
    }
}

TEST_F(ImportExport, FichiersEndommages) {
    const int avant = NombreCourbes();
    // Binary garbage.
    std::string binaire;
    for (int i = 0; i < 4096; ++i)
        binaire += static_cast<char>((i * 7919) & 0xFF);
    const std::string b = Fichier("image.png", binaire);
    EXPECT_EQ(Echec(importeur->LireEnTete(b, ';', nullptr, nullptr)), "Le fichier " + b + " n'est pas un fichier texte");
    EXPECT_EQ(Importer(b, "A\nB\n", "0\n1\n", false, true), "Le fichier " + b + " n'est pas un fichier texte");
    // One huge line of cells is not a table.
    std::string immense;
    for (int i = 0; i < 200000; ++i)
        immense += "1;";
    const std::string h = Fichier("immense.csv", immense);
    std::string noms;
    WordBool ok = 0;
    EXPECT_EQ(Echec(importeur->LireEnTete(h, ';', &noms, &ok)), "Le fichier " + h + " a trop de colonnes");
    // One huge line without separator: one name, read without trouble.
    const std::string l = Fichier("ligne.txt", std::string(3000000, '7'));
    EXPECT_EQ(EnTete(l).first.size(), 3000002u);
    EXPECT_EQ(Importer(l, "A\n", "0\n0\n", false, true), "");
    // Ragged rows: missing cells are NaN, extra cells ignored.
    const std::string r = Fichier("irregulier.txt", "a;b\n1\n2;3;4;5\n;6\n7;8");
    EXPECT_EQ(Importer(r, "a\nb\n", "0\n1\n", false, false), "");
    ValeursAttendues(X(CourbeNommee("b")), {1, 2, nan, 7}, "a");
    ValeursAttendues(Y(CourbeNommee("b")), {nan, 3, 6, 8}, "b");
    // Windows-1252 text that is not UTF-8.
    const std::string w = Fichier("ansi.txt", "Intensit\xE9;\xB5V\r\n1;2\r\n");
    EXPECT_EQ(EnTete(w).first, "Intensité\r\nµV\r\n");
    EXPECT_EQ(NombreCourbes(), avant + 2);
    // Lists that cannot be followed: nothing is made.
    const std::string bon = Fichier("bon.txt", "a;b;\n1;2;3\n");
    const std::string absent = Chemin("absent.txt");
    // A named pipe with no writer: refused at once, never waited on.
    const std::string tube = Chemin("tube.csv");
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    struct Cas {
        std::string fichier, indices, message;
    };
    const Cas cas[] = {
        {bon, "0\nx\n", "« x » n'est pas une valeur entière correcte"},
        {bon, "0\n2\n", "La colonne 2 n'existe pas dans le fichier"},
        {bon, "0\n-1\n", "La colonne -1 n'existe pas dans le fichier"},
        {bon, "0\n1\n0\n", "Chaque courbe demande une colonne d'abscisses et une colonne d'ordonnées"},
        {absent, "0\n1\n", "Le fichier " + absent + " n'existe pas"},
        {tube, "0\n1\n", tube + " est un tube nommé et non un fichier."},
    };
    for (const auto& c : cas)
        EXPECT_EQ(SansBlocage([&] { return Importer(c.fichier, "a\nb\n", c.indices, false, false); }), c.message)
            << c.indices;
    // A column name the document refuses: the curves of the earlier pairs go too.
    EXPECT_EQ(Importer(bon, "a\nb\n\n", "0\n1\n0\n2\n", false, false), "Nom invalide");
    EXPECT_EQ(NombreCourbes(), avant + 2);
}

TEST(ImportExportDivers, OrdonneDeuxNombres) {
    ComPtr<IDivers> divers = TExceptionCOM::Create<TDivers>();
    double a = 2, b = 1;
    OleCheck(divers->OrdonneReel(&a, &b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    a = NAN;
    b = 1;
    OleCheck(divers->OrdonneReel(&a, &b));
    EXPECT_TRUE(std::isnan(a));
    EXPECT_EQ(b, 1);
    int32_t i = 5, j = -3;
    OleCheck(divers->OrdonneEntier(&i, &j));
    EXPECT_EQ(i, -3);
    EXPECT_EQ(j, 5);
    OleCheck(divers->OrdonneEntier(&i, &j));
    EXPECT_EQ(i, -3);
}

} // namespace
