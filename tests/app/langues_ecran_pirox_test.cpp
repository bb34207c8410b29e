// The real program under Xvfb in English, Spanish and Arabic, one start each: every window of the
// registry, the menus' tool windows, every page of the options window, the units window, the main
// menus and submenus and the graphs' pop-up menus show no text of the French catalogue left
// untranslated; the graph's legend and abscissa title read in the language (in Arabic, no joining
// mark left alone, the time axis titled in Arabic); printed graphs, notes and spreadsheet hold no
// French word of the catalogue.
#include "../chemins_construction.h"
#include "tests/app/programme_scripte.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Message id -> translation of a catalogue, escapes undone.
std::map<std::string, std::string> Catalogue(const std::string& langue) {
    std::map<std::string, std::string> r;
    std::ifstream in(CheminSource("/po/") + langue + ".po");
    std::string id, str, *courant = nullptr;
    auto texte = [](const std::string& l) {
        const size_t a = l.find('"'), b = l.rfind('"');
        std::string t = a == std::string::npos || b <= a ? std::string() : l.substr(a + 1, b - a - 1), s;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\\' && i + 1 < t.size()) {
                ++i;
                s += t[i] == 'n' ? '\n' : t[i] == 'r' ? '\r' : t[i] == 't' ? '\t' : t[i];
            } else {
                s += t[i];
            }
        }
        return s;
    };
    auto fin = [&] {
        if (!id.empty()) r[id] = str;
        id.clear();
        str.clear();
        courant = nullptr;
    };
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("msgid ", 0) == 0) {
            fin();
            id = texte(l);
            courant = &id;
        } else if (l.rfind("msgstr ", 0) == 0) {
            str = texte(l);
            courant = &str;
        } else if (!l.empty() && l[0] == '"' && courant) {
            *courant += texte(l);
        }
    }
    fin();
    return r;
}

// A text as the screen shows it: no mnemonic, blanks simplified.
std::string Normalise(const std::string& t) {
    QString q = QString::fromStdString(t);
    q.replace("&&", QChar(1));
    q.remove('&');
    q.replace(QChar(1), '&');
    return q.simplified().toStdString();
}

// The words of a text (letters only, four at least), in lower case.
std::set<std::string> Mots(const std::string& t) {
    std::set<std::string> r;
    for (const QString& m : QString::fromStdString(t).split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
        if (m.size() >= 4) r.insert(m.toLower().toStdString());
    return r;
}

// Main-menu items that open a tool window outside the registry.
const char* const kActions[] = {"Import1", "Export1", "MesureAuto1", "TableauDeBord1", "Synthese1", "Aproposde1"};

class LanguesEcranPirox : public TProgrammeScripte {};

TEST_F(LanguesEcranPirox, NoFrenchTextLeftOnScreenNorOnPaper) {
    if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext absent (poppler-utils)";
    const std::map<std::string, std::string> francais = Catalogue("fr");
    ASSERT_GT(francais.size(), 1000u);
    const struct {
        const char* Langue;
        const char* Code;
        const char* Temps; // the time axis' title begins with it
    } langues[] = {{"en", "1033", "Time"}, {"es", "1034", "Tiempo"}, {"ar", "1025", "الزمن"}};
    // Names of the document's curves and of the program, the same in every language (the texts as
    // shown, the words in lower case).
    const std::set<std::string> permis = {kCourbeEntree0, "Temps", "Pirox", "temps", "pirox"};
    for (const auto& l : langues) {
        SCOPED_TRACE(l.Langue);
        const std::map<std::string, std::string> c = Catalogue(l.Langue);
        fs::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << l.Code << "\r\n";
        const std::string plan = tmp / (std::string("plan-") + l.Langue + ".pdf"),
                          grille = tmp / (std::string("grille-") + l.Langue + ".pdf");
        std::ostringstream s;
        // The prints first: the work plan printed once some windows of the registry were shown leaks
        // on a display without GLX, a fault of its own.
        s << "entrees 0\npoints 200\nte 1 ms\nacquisition\nrapport\ngraphe 1 legendes\ngraphe 1 abscisse\n"
             "repere impression\nnotes ABC 123\nimprime " << plan << " plan notes\naction Tableur1\ntableur 1 0 5\n"
          << "clic BoutonImprimerGrille\nreponse texte " << grille
          << "\nclic BoutonImprimer\ncontrole BoutonQuitter\nfermefenetres\nrepere principale\nmots principale\n";
        for (int n = 0; n < 48; ++n) s << "repere fenetre " << n << "\nfenetre " << n << "\nmots\nfermefenetres\n";
        for (const char* a : kActions) s << "repere action " << a << "\naction " << a << "\nmots\nfermefenetres\n";
        s << "repere options\naction Options1\n";
        for (int p = 0; p < 10; ++p) s << "controle bsSkinListBoxCategorie " << p << "\nmots\n";
        s << "controle bsSkinListBoxCategorie 4\nclic BoutonUnites\nrepere unites\nmots\n"
             "controle bsSkinButtonAnnuler\nfermefenetres\n";
        s << "repere fin\nquitte\n";
        const std::string r = Lance(s.str(), 900s, {{"LANG", "fr_FR.UTF-8"}, {"CUPS_SERVER", tmp / "pas-de-cups"}},
                                    "1280x1024x24");
        ASSERT_NE(r.find("repere fin"), std::string::npos) << r;
        ASSERT_NE(r.find("courbe 0 200 " + kCourbeEntree0), std::string::npos) << r;

        // The texts that are catalogue ids translated otherwise, and not a text of the language.
        std::set<std::string> traductions;
        for (const auto& [id, tr] : c) traductions.insert(Normalise(tr));
        std::map<std::string, std::string> restes; // text -> first place
        std::set<std::string> fenetres;
        std::string repere;
        std::istringstream in(r);
        int mots = 0;
        for (std::string ligne; std::getline(in, ligne);) {
            if (ligne.rfind("repere ", 0) == 0) repere = ligne.substr(7);
            if (ligne.rfind("mot ", 0) != 0) continue;
            ++mots;
            fenetres.insert(ligne.substr(4, ligne.find(' ', 4) - 4));
            const std::string t = Normalise(ligne.substr(ligne.find(" | ") + 3));
            const auto i = c.find(t);
            const bool traduit = i != c.end() && !i->second.empty() && Normalise(i->second) != t;
            // The box's inputs keep the names printed on it.
            const bool entree = QRegularExpression("^EA[0-9]$").match(QString::fromStdString(t)).hasMatch();
            if (francais.count(t) && traduit && !traductions.count(t) && !permis.count(t) && !entree)
                restes.emplace(t, repere + ": " + ligne);
        }
        EXPECT_GT(mots, 1200);
        EXPECT_GT(fenetres.size(), 40u);
        std::string liste;
        for (const auto& [t, ou] : restes) liste += "\n  " + ou;
        EXPECT_TRUE(restes.empty()) << restes.size() << " texts left in French:" << liste;

        // The about box's version in the language: its word, then the number.
        const size_t apropos = r.find("repere action Aproposde1\n");
        ASSERT_NE(apropos, std::string::npos) << r;
        const std::string partie = r.substr(apropos, r.find("repere ", apropos + 1) - apropos);
        const QString version = " | " + QRegularExpression::escape(QString::fromStdString(Normalise(c.at("Vers. ")))) +
                                " [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\n";
        EXPECT_TRUE(QString::fromStdString(partie).contains(QRegularExpression(version))) << partie;
        if (std::string(l.Langue) == "ar") EXPECT_EQ(partie.find("Vers."), std::string::npos) << partie;

        // The legend and the abscissa's title in the language; in Arabic no joining mark stands alone
        // (a tatweel not followed by a letter joins nothing and shows as a broken mark).
        const std::vector<std::string> legendes = LignesDebutant(r, "graphe 1 legende ");
        ASSERT_FALSE(legendes.empty()) << r;
        const std::string abscisse = DerniereLigne(r, "graphe 1 abscisse ");
        EXPECT_EQ(abscisse.rfind(std::string("graphe 1 abscisse ") + l.Temps, 0), 0u) << abscisse;
        const QRegularExpression seule(QString::fromUtf8("\u0640(?!\\p{Arabic})"));
        // Words of the French ids that the language does not write itself.
        std::set<std::string> motsLangue;
        for (const auto& [id, tr] : c)
            for (const std::string& m : Mots(tr)) motsLangue.insert(m);
        std::set<std::string> motsFrancais;
        for (const auto& [id, tr] : c)
            if (!tr.empty() && tr != id)
                for (const std::string& m : Mots(id))
                    if (!motsLangue.count(m) && !permis.count(m)) motsFrancais.insert(m);
        const std::string legende = legendes.front().substr(legendes.front().find(' ', 17) + 1);
        const std::string titre = abscisse.substr(std::string("graphe 1 abscisse ").size());
        for (const std::string& t : {legende, titre}) {
            EXPECT_FALSE(QString::fromStdString(t).contains(seule)) << t;
            EXPECT_EQ(t.find("fct("), std::string::npos) << t;
            for (const std::string& m : Mots(t)) EXPECT_FALSE(motsFrancais.count(m)) << m << " in " << t;
        }
        if (std::string(l.Langue) == "ar")
            EXPECT_TRUE(QString::fromStdString(abscisse).contains(QRegularExpression("\\p{Arabic}"))) << abscisse;

        // Printed: no such word either.
        for (const std::string& pdf : {plan, grille}) {
            ASSERT_TRUE(fs::exists(pdf)) << pdf << "\n" << r;
            const std::string txt = pdf + ".txt";
            TProcessusTest p("/usr/bin/pdftotext", {"-layout", pdf, txt}, {}, tmp.Chemin());
            ASSERT_EQ(p.Attend(60s), 0) << p.Sortie();
            const std::string texte = LitFichierTest(txt);
            EXPECT_GT(texte.size(), 20u) << pdf;
            for (const std::string& m : Mots(texte))
                EXPECT_FALSE(motsFrancais.count(m)) << m << " in " << pdf << ":\n" << texte;
        }
    }
}

} // namespace
