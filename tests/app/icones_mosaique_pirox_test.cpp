// The real program under Xvfb, driven by its test script hook: the icon bar shows its buttons, its
// "Mosaïque" opens the mosaic window, whose layout and swapped zones place the windows; the options'
// icon page hides a button, still hidden after a restart; a recording with notes printed to PDF and
// the document reopened.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
using namespace std::chrono_literals;

struct TFenetreVue {
    std::string Titre;
    int X = 0, Y = 0, W = 0, H = 0;
};

// The "fenetre" lines after the last "fenetres" line of a report, and the background's size.
std::vector<TFenetreVue> Fenetres(const std::string& rapport, int& largeur, int& hauteur) {
    std::vector<TFenetreVue> r;
    std::istringstream in(rapport);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("fenetres ", 0) == 0) {
            r.clear();
            const size_t x = l.find('x', 9);
            largeur = std::stoi(l.substr(9, x - 9));
            hauteur = std::stoi(l.substr(x + 1));
        } else if (l.rfind("fenetre ", 0) == 0) {
            // The title has blanks: the four numbers are the last words.
            std::istringstream mots(l.substr(8));
            std::vector<std::string> m;
            for (std::string w; mots >> w;) m.push_back(w);
            if (m.size() < 5) continue;
            TFenetreVue f;
            for (size_t i = 0; i + 4 < m.size(); ++i) f.Titre += (i ? " " : "") + m[i];
            f.X = std::stoi(m[m.size() - 4]);
            f.Y = std::stoi(m[m.size() - 3]);
            f.W = std::stoi(m[m.size() - 2]);
            f.H = std::stoi(m[m.size() - 1]);
            r.push_back(f);
        }
    }
    return r;
}

class IconesMosaiquePirox : public TProgrammeScripte {
protected:
    std::string Lance(const std::string& script) {
        return TProgrammeScripte::Lance(script, 120s, {{"LANG", "fr_FR.UTF-8"}}, "1024x768x24");
    }
};

TEST_F(IconesMosaiquePirox, IconBarMosaicAndIconChoice) {
    const std::string r = Lance(
        "icones\n"
        "menu Fenêtres|Nouvelle fenêtre\n"
        "icone TB_Mosaique\n"
        "mosaique 2 1 2\n"
        "controle BoutonOK\n"
        "fenetres\n"
        "menu Fenêtres|Mosaïque\n"
        "mosaique\n"
        "controle BoutonAnnuler\n"
        "menu Outils|Options\n"
        "coche ListeIcones 1 0\n"
        "controle BoutonOK\n"
        "icones\n"
        "quitte\n");
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    // The default bar of this edition starts with these buttons, side by side.
    EXPECT_EQ(r.rfind("icones TB_Nouveau TB_Ouvrir TB_Enregistrer TB_Imprimer ", 0), 0u) << r;
    int w = 0, h = 0;
    const std::vector<TFenetreVue> f = Fenetres(r, w, h);
    ASSERT_EQ(f.size(), 2u) << r;
    ASSERT_GT(w, 0);
    // Layout 2: one window above the other; zones swapped: the first window below.
    EXPECT_EQ(f[1].Y, 0) << r;
    EXPECT_EQ(f[0].Y, static_cast<int>(std::nearbyint(h / 2.0))) << r;
    for (const TFenetreVue& v : f) {
        EXPECT_EQ(v.X, 0);
        EXPECT_EQ(v.W, w);
        EXPECT_EQ(v.H, h / 2);
    }
    // Reopened with the same windows: the last layout and order.
    EXPECT_NE(r.find("mosaique 2 2 | " + f[1].Titre + " | " + f[0].Titre + "\n"), std::string::npos) << r;
    // "Ouvrir" unticked in the options: its button is gone, the others moved left.
    EXPECT_NE(r.find("\nicones TB_Nouveau TB_Enregistrer TB_Imprimer "), std::string::npos) << r;

    const std::string apres = Lance("icones\nquitte\n");
    EXPECT_EQ(apres.rfind("icones TB_Nouveau TB_Enregistrer TB_Imprimer ", 0), 0u) << apres;
}

} // namespace

namespace {

// A recording on two inputs, the mosaic's second layout, notes typed and printed with the graphs to
// a PDF file; after save, close and reopen the notes and the windows' bounds are back, not the
// mosaic's remembered layout.
TEST_F(IconesMosaiquePirox, RecordingMosaicNotesAndPrint) {
    if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext absent (poppler-utils)";
    const std::string doc = tmp / "seance.pirox", pdf = tmp / "seance.pdf";
    const std::string avant = Lance(
        "entrees 0 1\npoints 1000\nte 1 ms\nacquisition\n"
        "menu Fenêtres|Nouvelle fenêtre\n"
        "menu Fenêtres|Mosaïque\n"
        "mosaique 2\n"
        "controle BoutonOK\n"
        "notes Compte rendu du TP condensateur\n"
        "imprime " + pdf + " graphes notes\n"
        "fenetres\n"
        "enregistre " + doc + "\n"
        "quitte\n");
    EXPECT_EQ(avant.find("absent"), std::string::npos) << avant;
    EXPECT_NE(avant.find("mosaique 2 2 |"), std::string::npos) << avant;
    EXPECT_NE(avant.find("imprime 2 feuilles"), std::string::npos) << avant;
    int w = 0, h = 0;
    const std::vector<TFenetreVue> fenetres = Fenetres(avant, w, h);
    ASSERT_EQ(fenetres.size(), 2u) << avant;
    EXPECT_EQ(fenetres[0].Y, 0);
    EXPECT_EQ(fenetres[0].H, h / 2);
    EXPECT_EQ(fenetres[1].Y, static_cast<int>(std::nearbyint(h / 2.0)));

    TProcessusTest texte("/usr/bin/pdftotext", {"-layout", pdf, tmp / "seance.txt"}, {}, tmp.Chemin());
    ASSERT_EQ(texte.Attend(60s), 0) << texte.Sortie();
    const std::string t = LitFichierTest(tmp / "seance.txt");
    for (const char* l : {"Compte rendu du TP condensateur", "1/2", "2/2", "Feuille de note :"})
        EXPECT_NE(t.find(l), std::string::npos) << l << t;

    const std::string apres = Lance("ouvre " + doc + "\nnotes\nfenetres\nmenu Fenêtres|Mosaïque\nmosaique\n"
                                    "controle BoutonAnnuler\nquitte\n");
    EXPECT_NE(apres.find("notes visible | Compte rendu du TP condensateur"), std::string::npos) << apres;
    int w2 = 0, h2 = 0;
    const std::vector<TFenetreVue> relues = Fenetres(apres, w2, h2);
    ASSERT_EQ(relues.size(), fenetres.size()) << apres;
    for (size_t k = 0; k < relues.size(); ++k) {
        EXPECT_EQ(relues[k].X, fenetres[k].X) << apres;
        EXPECT_EQ(relues[k].Y, fenetres[k].Y) << apres;
        EXPECT_EQ(relues[k].W, fenetres[k].W) << apres;
        EXPECT_EQ(relues[k].H, fenetres[k].H) << apres;
    }
    // The mosaic's choice is not part of the document.
    EXPECT_NE(apres.find("mosaique 2 1 |"), std::string::npos) << apres;
}

} // namespace
