// The real program under Xvfb with openbox and its shipped skin, once in each language, on screens of
// 1366×768 and 1600×900, the system speaking none of them: the work plan printed to PDF with a
// three-line header, its screen picture under the header's last line and its date in the program's
// language; the marker submenu with 2 500 markers inside the screen, its last line counting the
// others. In French also: the spreadsheet's print window without an empty frame, its page count
// question and its grid's date; the about box's version legible; the titles the window manager shows,
// the program's own, over the walk of every window.
#include "tests/app/contraste.h"
#include "tests/app/pdf_geometrie.h"
#include "tests/app/programme_scripte.h"

#include <QDate>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

struct TCas {
    const char* Langue;    // two-letter code
    const char* CodeLng;   // code of the language file
    const char* Ecran;
};

const TCas kCas[] = {{"fr", "1036", "1366x768"}, {"es", "1034", "1600x900"}, {"en", "1033", "1366x768"},
                     {"ar", "1025", "1600x900"}};

// Main-menu items that open a window outside the registry.
const char* const kActions[] = {"Import1",  "Export1",   "MesureAuto1", "TableauDeBord1",
                                "Options1", "Synthese1", "Aproposde1"};

constexpr int kMarqueurs = 2500;
const char* const kEntete = "Lycée Jean Moulin / Classe de seconde B / Pendule simple";

class ImpressionTitresPirox : public TProgrammeGere, public ::testing::WithParamInterface<TCas> {
protected:
    void SetUp() override {
        Outils = {"/usr/bin/pdftotext", "/usr/bin/pdftoppm"};
        TProgrammeGere::SetUp();
    }
};

struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Contient(const TRect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.W <= X + W && r.Y + r.H <= Y + H;
    }
};

TEST_P(ImpressionTitresPirox, PrintAndSmallTextsInEachLanguage) {
    const TCas& c = GetParam();
    const bool francais = std::string(c.Langue) == "fr";
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.CodeLng << "\r\n";
    const std::string plan = tmp / "plan.pdf", grille = tmp / "grille.pdf", apropos = tmp / "apropos.png";
    std::ostringstream s;
    if (francais) s << "entrees 0\npoints 400\nte 1 ms\nacquisition\n";
    s << "marqueurs ajoute " << kMarqueurs << "\ngraphe 1 sous-menu Marqueurdacquisition1 60\n";
    // The work plan with a three-line header.
    s << "repere impression\naction Imprimer1\ndevant FicheImpression 60\ncontrole CasePlanDeTravail 1\n"
      << "controle EditeurNotes " << kEntete
      << "\nreponse texte " << plan << "\ncontrole BoutonImprimer\n";
    if (francais) {
        s << "repere apropos\naction Aproposde1\nimage " << apropos
          << "\netiquettes FicheSplachScreen\nfermefenetres\n";
        s << "repere titres\ntitres\n";
        for (int n = 0; n < 48; ++n)
            s << "fenetre " << n << "\ntitres\nfermefenetres\n";
        for (const char* a : kActions)
            s << "action " << a << "\ntitres\nfermefenetres\n";
        s << "action Tableur1\nplan\netat Tableur max\ntitres\n";
        // The spreadsheet's grid of 400 rows: several pages.
        s << "repere tableur\ntableur 1 0 =" << kCourbeEntree0 << "*0+1234.5\nclic BoutonImprimerGrille\n"
          << "devant FicheImpression 60\ncadres\n"
          << "reponse oui\nreponse texte " << grille << "\ncontrole BoutonImprimer\ncontrole BoutonQuitter\n";
    }
    s << "quitte\n";
    const QDate jour = QDate::currentDate();
    const std::string r = Lance(s.str(), 900s, {{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"CUPS_SERVER", tmp / "pas-de-cups"}},
                                std::string(c.Ecran) + "x24");
    ASSERT_NE(r.find("repere impression"), std::string::npos) << r;
    const QLocale langue{QString::fromLatin1(c.Langue)};

    // The marker submenu: one column inside the screen, its last line there too, counting the others.
    {
        const std::string l = DerniereLigne(r, "sous-menu ");
        TRect cadre, ecran, derniere;
        int lignes = 0, colonnes = 0;
        char texte[256] = {};
        ASSERT_EQ(std::sscanf(l.c_str(),
                              "sous-menu Marqueurdacquisition1 %d %d %d %d | ecran %d %d %d %d | lignes %d | colonnes "
                              "%d | derniere %d %d %d %d %255[^\n]",
                              &cadre.X, &cadre.Y, &cadre.W, &cadre.H, &ecran.X, &ecran.Y, &ecran.W, &ecran.H, &lignes,
                              &colonnes, &derniere.X, &derniere.Y, &derniere.W, &derniere.H, texte),
                  15)
            << r;
        EXPECT_EQ(ecran.H, std::atoi(std::strchr(c.Ecran, 'x') + 1)) << l;
        EXPECT_TRUE(ecran.Contient(cadre)) << l;
        EXPECT_TRUE(cadre.Contient(derniere)) << l;
        EXPECT_EQ(colonnes, 1) << l;
        // A column of the screen: more than half of its height.
        EXPECT_GT(lignes * derniere.H * 2, ecran.H) << l;
        const std::string t = texte;
        EXPECT_EQ(t.rfind("…", 0), 0u) << l;
        EXPECT_NE(t.find(std::to_string(kMarqueurs - (lignes - 1))), std::string::npos) << l;
    }

    // The work plan's print: one page, the picture's top under the header's last line, the date in
    // the program's language.
    ASSERT_TRUE(std::filesystem::exists(plan)) << r;
    {
        const std::vector<TMotPdf> mots = MotsPdf(plan, 1, tmp.Chemin());
        const double basEntete = BasMotsPdf(mots, "simple");
        ASSERT_GT(basEntete, 0) << r;
        EXPECT_LT(BasMotsPdf(mots, "Moulin"), BasMotsPdf(mots, "B"));
        EXPECT_LT(BasMotsPdf(mots, "B"), basEntete);
        const QImage page = PagePdf(plan, 1, tmp.Chemin());
        const int haut = HautImagePdf(page, 20);
        ASSERT_GT(haut, 0);
        EXPECT_GE(haut, basEntete) << "the screen picture covers the header";
        std::string titre;
        for (const TMotPdf& m : mots)
            if (m.Y1 < BasMotsPdf(mots, "Moulin") - 5) titre += m.Texte + " ";
        EXPECT_TRUE(DateImprimee(titre, langue, {jour, QDate::currentDate()})) << titre;
    }
    if (!francais) return;

    // The spreadsheet's print window: no empty frame; its question counts the pages in a sentence.
    EXPECT_TRUE(LignesDebutant(r, "cadre vide").empty()) << r;
    const std::vector<std::string> questions = LignesDebutant(r, "message Attention");
    ASSERT_EQ(questions.size(), 1u) << r;
    int pages = 0;
    ASSERT_EQ(std::sscanf(questions[0].c_str(), "message Attention, l'impression nécessite %d pages (par copie).", &pages), 1)
        << questions[0];
    EXPECT_GE(pages, 3) << questions[0];
    EXPECT_NE(questions[0].find("nécessite " + std::to_string(pages) + " pages (par copie)."), std::string::npos)
        << questions[0];
    ASSERT_TRUE(std::filesystem::exists(grille)) << r;
    {
        std::string t;
        for (const TMotPdf& m : MotsPdf(grille, 1, tmp.Chemin())) t += m.Texte + " ";
        bool trouve = false;
        for (const QDate d : {jour, QDate::currentDate()})
            trouve = trouve || t.find(langue.toString(d, QStringLiteral("d-MMM-yyyy")).toStdString()) != std::string::npos;
        EXPECT_TRUE(trouve) << t;
    }

    // The about box: its version number legible on its picture.
    {
        const QImage ecran(QString::fromStdString(apropos));
        ASSERT_FALSE(ecran.isNull()) << r;
        TRect v;
        for (const std::string& l : LignesDebutant(r, "etiquette "))
            if (l.find(" LabelVersion | ") != std::string::npos)
                std::sscanf(l.c_str(), "etiquette %d %d %d %d", &v.X, &v.Y, &v.W, &v.H);
        ASSERT_GT(v.W, 0) << r;
        EXPECT_GE(ContrasteTexte(ecran, QRect(v.X, v.Y, v.W, v.H)), 4.5);
    }

    // The titles: the window manager shows each window's own, nothing appended.
    const std::vector<std::string> titres = LignesDebutant(r, "titre ");
    EXPECT_GE(titres.size(), 40u) << r;
    bool video = false, tableur = false;
    for (const std::string& l : titres) {
        const size_t a = l.find(" | "), b = l.rfind(" | ");
        ASSERT_NE(a, b) << l;
        std::string propre = l.substr(a + 3, b - a - 3);
        if (const size_t k = propre.find("[*]"); k != std::string::npos) propre.erase(k, 3);
        const std::string affiche = l.substr(b + 3);
        // A window without a title shows the program's name.
        if (!propre.empty()) {
            EXPECT_EQ(affiche, propre) << l;
        }
        EXPECT_EQ(affiche.find("—"), std::string::npos) << l;
        video = video || l.rfind("titre FicheAVI ", 0) == 0;
        if (l.rfind("titre FicheAVI ", 0) == 0) {
            EXPECT_EQ(affiche, "Séquence vidéo") << l;
        }
        tableur = tableur || affiche.find("- [Tableur]") != std::string::npos;
    }
    EXPECT_TRUE(video) << r;
    EXPECT_TRUE(tableur) << r;
}

INSTANTIATE_TEST_SUITE_P(Langues, ImpressionTitresPirox, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<TCas>& i) { return std::string(i.param.Langue); });

} // namespace
