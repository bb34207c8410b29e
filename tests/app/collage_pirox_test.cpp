// Paste in the real program on X11, one start walking the whole table: every way of pasting of the
// calculation sheet, the spreadsheet, the notes sheet and the curve list, with nothing copied (the
// clipboard that no one holds), a picture, a rich text alone, a text with NUL characters and 50 MB
// of text. The program answers after each kind, nothing changes where there was nothing to paste,
// and each way pastes the text once.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class CollagePirox : public TProgrammeScripte {};

// The number after "| <name> " in a "coller" report line; -1 when absent.
long long Nombre(const std::string& ligne, const std::string& nom) {
    const size_t p = ligne.find("| " + nom + " ");
    return p == std::string::npos ? -1 : std::atoll(ligne.c_str() + p + nom.size() + 3);
}

TEST_F(CollagePirox, ChaqueCheminChaqueContenu) {
    const std::vector<std::string> chemins = {"feuille bouton", "feuille menu",    "feuille popup", "feuille touches",
                                              "tableur bouton", "tableur popup",   "tableur valeurs",
                                              "tableur touches", "tableur formule", "notes bouton",
                                              "notes menu",     "notes touches",   "liste touches"};
    const std::vector<std::string> genres = {"vide", "image", "riche", "nul", "grand"};
    std::string script;
    for (const std::string& g : genres) {
        script += "presse-papiers " + g + "\n";
        for (const std::string& c : chemins) {
            // The large text pasted into empty boxes each time.
            if (g == "grand" && (c.rfind("feuille", 0) == 0 || c.rfind("notes", 0) == 0))
                script += "coller " + c.substr(0, c.find(' ')) + " efface\n";
            script += "coller " + c + "\n";
        }
        script += "ping\n";
    }
    script += "quitte\n";
    const std::string rapport = Lance(script, std::chrono::minutes(20));
    ASSERT_FALSE(rapport.empty());
    EXPECT_EQ(rapport.find(" : absent"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find(" : erreur"), std::string::npos) << rapport;
    EXPECT_EQ(LignesDebutant(rapport, "ping ").size(), genres.size()) << rapport;
    EXPECT_FALSE(LignesDebutant(rapport, "message Valeur Mesure riche incorrecte").empty()) << rapport;

    // The report's lines by kind of contents.
    std::map<std::string, std::vector<std::string>> parGenre;
    {
        size_t k = 0;
        std::istringstream in(rapport);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("ping ", 0) == 0) {
                ++k;
                continue;
            }
            if (k < genres.size()) parGenre[genres[k]].push_back(l);
        }
    }
    // Nothing to paste: every box and the document as they were, no message.
    const std::map<std::string, std::string> vierge = {
        {"feuille", "texte 0 | lignes 0 | debut "}, {"tableur", "courbes 0 | points 0"},
        {"notes", "texte 0 | debut "},             {"liste", "courbes 0 | points 0"},
    };
    for (const char* g : {"vide", "image"}) {
        SCOPED_TRACE(g);
        ASSERT_EQ(parGenre[g].size(), chemins.size()) << rapport;
        for (size_t i = 0; i < chemins.size(); ++i) {
            const std::string& c = chemins[i];
            const std::string fenetre = c.substr(0, c.find(' '));
            const std::string attendu =
                c == "tableur formule" ? "texte 0 | debut " : vierge.at(fenetre);
            EXPECT_EQ(parGenre[g][i], "coller " + c + " | " + attendu);
        }
    }
    // A text: each way of the sheet and of the notes adds it once (the sheet's document following
    // the editor), without a NUL character; the spreadsheet takes the numbers and refuses words with
    // a message, changing nothing.
    const std::map<std::string, long long> longueurs = {
        {"riche", 17}, {"nul", 8}, {"grand", 49'999'933}};
    for (const auto& [g, n] : longueurs) {
        SCOPED_TRACE(g);
        long long feuille = -1, notes = -1;
        std::vector<long long> tableur;
        for (const std::string& l : parGenre[g]) {
            if (l.rfind("coller feuille efface", 0) == 0) feuille = 0;
            else if (l.rfind("coller notes efface", 0) == 0) notes = 0;
            else if (l.rfind("coller feuille ", 0) == 0) {
                const long long t = Nombre(l, "texte");
                if (feuille >= 0) EXPECT_EQ(t, feuille + n) << l;
                feuille = t;
                EXPECT_GT(Nombre(l, "lignes"), 0) << l;
                EXPECT_EQ(l.find('\0'), std::string::npos);
            } else if (l.rfind("coller notes ", 0) == 0) {
                const long long t = Nombre(l, "texte");
                if (notes >= 0) EXPECT_EQ(t, notes + n) << l;
                notes = t;
            } else if (l.rfind("coller tableur formule", 0) == 0) {
                // The first cell's value, "1" once the numbers are in, then the text without NUL.
                if (g == "nul") EXPECT_EQ(Nombre(l, "texte"), 1 + n) << l;
            } else if (l.rfind("coller tableur ", 0) == 0) {
                tableur.push_back(Nombre(l, "points"));
            }
        }
        EXPECT_GT(feuille, 0);
        EXPECT_GT(notes, 0);
        ASSERT_EQ(tableur.size(), 4u);
        // Two columns of two values at the first cell, kept when words are refused after.
        for (long long p : tableur) EXPECT_EQ(p, g == "riche" ? 0 : 4);
    }
}

} // namespace
