// The English, Spanish and Arabic catalogues leave nothing in French: every text the sources mark
// for translation (xgettext over all of them) is in each catalogue, translated, and a translation
// equal to its French text is only accepted for the texts listed in po/identiques.txt (names,
// symbols, words spelt alike) or texts without a letter.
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

TEST(CataloguesLangues, NothingLeftInFrench) {
    if (access("/usr/bin/xgettext", X_OK) != 0) GTEST_SKIP() << "xgettext absent (gettext)";
    TDossierTemporaire tmp;
    {
        std::ofstream liste(tmp / "sources.txt");
        for (const char* dossier : {"core", "document", "processing", "acquisition", "drivers", "app", "tools"})
            for (const auto& e : fs::recursive_directory_iterator(fs::path(CheminSource()) / dossier))
                if (e.path().extension() == ".cpp") liste << e.path().string() << '\n';
    }
    TProcessusTest x("/usr/bin/xgettext",
                     {"--keyword=_", "--keyword=Tr", "--from-code=UTF-8", "--language=C++", "--no-wrap", "-o",
                      tmp / "pirox.pot", "-f", tmp / "sources.txt"},
                     {}, tmp.Chemin());
    ASSERT_EQ(x.Attend(120s), 0) << x.Sortie();
    const std::map<std::string, std::string> sources = LitCatalogue(tmp / "pirox.pot");
    ASSERT_GT(sources.size(), 500u);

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

} // namespace
