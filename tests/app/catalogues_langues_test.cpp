// The English, Spanish and Arabic catalogues leave nothing in French: every text of the program
// (po/extraction.py: the code's texts marked by the keywords of po/mots-cles.txt, the option and unit
// data files' texts) is in each catalogue, translated, and a translation equal to its French text is
// only accepted for the texts listed in po/identiques.txt (names, symbols, words spelt alike) or texts
// without a letter. No French text of the windowed program bypasses the extraction.
#include "../chemins_construction.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Message id -> translation, as the file writes them (escapes kept).
std::map<std::string, std::string> LitCatalogue(const std::string& chemin) {
    std::map<std::string, std::string> r;
    std::ifstream in(chemin);
    std::string id, str, *courant = nullptr;
    bool dansId = false;
    auto fin = [&] {
        if (dansId || !courant) return;
        if (!id.empty()) r[id] = str;
        id.clear();
        str.clear();
        courant = nullptr;
    };
    auto texte = [](const std::string& l) {
        const size_t a = l.find('"'), b = l.rfind('"');
        return a == std::string::npos || b <= a ? std::string() : l.substr(a + 1, b - a - 1);
    };
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("msgid ", 0) == 0) {
            fin();
            id = texte(l);
            courant = &id;
            dansId = true;
        } else if (l.rfind("msgstr ", 0) == 0) {
            str = texte(l);
            courant = &str;
            dansId = false;
        } else if (!l.empty() && l[0] == '"' && courant) {
            *courant += texte(l);
        } else if (l.empty() || l[0] == '#') {
            fin();
        }
    }
    fin();
    return r;
}

bool OutilsExtraction() {
    return access("/usr/bin/xgettext", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0;
}

TEST(CataloguesLangues, NothingLeftInFrench) {
    if (!OutilsExtraction()) GTEST_SKIP() << "xgettext (gettext) or python3 absent";
    TDossierTemporaire tmp;
    TProcessusTest x("/usr/bin/python3", {CheminSource("/po/extraction.py"), "pot", CheminSource(), tmp / "pirox.pot"},
                     {}, tmp.Chemin());
    ASSERT_EQ(x.Attend(120s), 0) << x.Sortie();
    const std::map<std::string, std::string> sources = LitCatalogue(tmp / "pirox.pot");
    ASSERT_GT(sources.size(), 500u);
    // The texts of tables, helpers and data files are among them.
    for (const char* t : {"Trait continu", "Créer Flèche", "Courbe :", "Capteurs de l'utilisateur", "Sans unité",
                          "Litre par heure et par kilogramme", "Wattmètre", "n° %1", "Point Virgule"})
        EXPECT_TRUE(sources.count(t)) << t;

    std::map<std::string, std::set<std::string>> identiques;
    {
        std::ifstream in(CheminSource("/po/identiques.txt"));
        for (std::string l; std::getline(in, l);) {
            const size_t tab = l.find('\t');
            if (l.empty() || l[0] == '#' || tab == std::string::npos) continue;
            std::istringstream langues(l.substr(0, tab));
            for (std::string g; langues >> g;) identiques[g].insert(l.substr(tab + 1));
        }
    }
    const std::regex lettre("[A-Za-z]|\xC3[\x80-\xBF]");
    for (const char* langue : {"en", "es", "ar"}) {
        const std::map<std::string, std::string> c = LitCatalogue(CheminSource("/po/") + std::string(langue) + ".po");
        std::vector<std::string> manquants, francais;
        for (const auto& [id, _] : sources)
            if (!c.count(id)) manquants.push_back(id);
        for (const auto& [id, tr] : c)
            if (tr.empty() || (tr == id && std::regex_search(id, lettre) && !identiques[langue].count(id)))
                francais.push_back(id);
        std::string m, f;
        for (const std::string& t : manquants) m += "\n  " + t;
        for (const std::string& t : francais) f += "\n  " + t;
        EXPECT_TRUE(manquants.empty()) << langue << ": " << manquants.size() << " texts missing" << m;
        EXPECT_TRUE(francais.empty()) << langue << ": " << francais.size() << " texts left in French" << f;
    }
}

// Arabic joins its letters: a joining mark (tatweel) that no letter follows joins nothing and shows as
// a broken mark ("بـ V"). No Arabic translation leaves one; the same catalogue's words built around
// names and units ("en", "de") are whole words.
TEST(CataloguesLangues, ArabicJoiningMarksJoinALetter) {
    const std::map<std::string, std::string> ar = LitCatalogue(CheminSource("/po/ar.po"));
    ASSERT_GT(ar.size(), 1000u);
    const std::string tatweel = "\u0640";
    std::string seules;
    for (const auto& [id, tr] : ar)
        for (size_t p = tr.find(tatweel); p != std::string::npos; p = tr.find(tatweel, p + 1)) {
            // An Arabic letter after it: a two-byte sequence from D8 to DB.
            const size_t suite = p + tatweel.size();
            const unsigned char c = suite < tr.size() ? static_cast<unsigned char>(tr[suite]) : 0;
            if (c < 0xD8 || c > 0xDB) {
                seules += "\n  " + id + " -> " + tr;
                break;
            }
        }
    EXPECT_TRUE(seules.empty()) << "joining marks alone:" << seules;
    for (const char* mot : {"en", "de", "fct(%s)", "%s fct(%s)"}) {
        ASSERT_TRUE(ar.count(mot)) << mot;
        EXPECT_NE(ar.at(mot), mot) << mot;
    }
}

// The windowed program's string literals that read as a French text either reach the extraction or
// are listed as never shown (po/hors-catalogue.txt); a text written in a table, passed to a helper or
// set on a widget without a mark fails here, as do the check's own cases below.
TEST(CataloguesLangues, NoFrenchTextBypassesTheExtraction) {
    if (!OutilsExtraction()) GTEST_SKIP() << "xgettext (gettext) or python3 absent";
    auto oublis = [](const std::string& racine) {
        TProcessusTest x("/usr/bin/python3", {CheminSource("/po/extraction.py"), "oublis", racine}, {}, racine);
        const int code = x.Attend(120s);
        return std::make_pair(code, x.Sortie());
    };
    const auto [code, sortie] = oublis(CheminSource());
    EXPECT_EQ(code, 0) << "texts that bypass the catalogues:\n" << sortie;

    // A copy of the extraction's inputs with one unmarked text of each kind added to a window's code.
    TDossierTemporaire tmp;
    const fs::path racine = tmp.Chemin();
    for (const char* d : {"po", "data/Options", "data/Catalogues", "app/essai"}) fs::create_directories(racine / d);
    for (const char* f : {"po/extraction.py", "po/mots-cles.txt", "po/hors-catalogue.txt", "data/Options/fonctions.txt",
                          "data/Catalogues/unites.txt"})
        fs::copy_file(std::string(CheminSource("/")) + f, racine / f);
    const struct {
        const char* Code;
        const char* Oubli; // the text reported, empty when none
    } cas[] = {
        {"auto* l = new QLabel(\"Glisser ici\", this);", "Glisser ici"},
        {"const char* noms[] = {\"Trait pointillé\", \"Croix\"};", "Trait pointillé"},
        {"Item(menu, \"Nom1\", \"Créer Flèche\");", ""},
        {"ligne(\"Résultat final :\", 3);", "Résultat final :"},
        {"auto* l = new QLabel(N_(\"Glisser là\"), this);", ""},
        {"b->setText(Tr(\"Valider la saisie\"));", ""},
        {"b->setObjectName(\"BoutonValider\"); x.setObjectName(\"Nom du bouton\");", ""},
        {"const char* cle = \"Fct_Capteurs\"; const char* guid = \"{01234567-89AB-CDEF-0123-456789ABCDEF}\";", ""},
    };
    for (const auto& c : cas) {
        std::ofstream(racine / "app/essai/fiche.cpp") << "void F() {\n    " << c.Code << "\n}\n";
        const auto [code, sortie] = oublis(racine.string());
        if (*c.Oubli) {
            EXPECT_EQ(code, 1) << c.Code;
            EXPECT_NE(sortie.find(c.Oubli), std::string::npos) << c.Code << "\n" << sortie;
        } else {
            EXPECT_EQ(code, 0) << c.Code << "\n" << sortie;
        }
    }
}

} // namespace
