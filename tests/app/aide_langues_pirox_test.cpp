// The real program under Xvfb in each of its four languages: the help of the language is shipped, so
// the start warns of nothing and "Aide de Pirox" (its translated captions) asks for the page of its
// context 100 in the language's help; an installation whose help lacks the language warns once.
#include "../chemins_construction.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class AideLanguesPirox : public TProgrammeScripte {
protected:
    // Puts the language code in pirox.lng, then starts the program. LANG stays French for every
    // code, so a start in another language can only come from this file. Opening the file empties
    // it, so a second call in the same test replaces the first code.
    std::string LanceEn(const char* code, const std::string& script) {
        fs::create_directories(tmp / "config/pirox");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program starts.
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << code << "\r\n";
        return TProgrammeScripte::Lance(script, 120s, {{"LANG", "fr_FR.UTF-8"}}, "1024x768x24");
    }
};

TEST_F(AideLanguesPirox, EachLanguageStartsWithoutWarningAndOpensItsHelp) {
    const struct {
        const char* Code;
        const char* Menu;
        const char* Dossier;
    } cas[] = {{"1036", "Aide|Aide de Pirox", "FRA"},
               {"1033", "Help|Pirox help", "ENU"},
               {"1034", "Ayuda|Ayuda de Pirox", "ESP"},
               {"1025", "مساعدة|مساعدة Pirox", "ARA"}};
    for (const auto& c : cas) {
        const std::string r = LanceEn(c.Code, std::string("menu ") + c.Menu + "\nquitte\n");
        EXPECT_TRUE(LignesDebutant(r, "message ").empty()) << c.Code << "\n" << r;
        // Searches the whole output, where the check above looks only at lines beginning with
        // "message ".
        EXPECT_EQ(r.find("absent"), std::string::npos) << r;
        const std::string page =
            std::string(CheminConstruction()) + "/share/pirox/Aide/Aide pirox_" + c.Dossier + "/100.html";
        // The newline closes the match, so the path must end its line: code 1033 expects one
        // ending in "Aide pirox_ENU/100.html".
        EXPECT_NE(r.find("page d'aide " + page + "\n"), std::string::npos) << r;
        // The output proves only which page was asked for; this proves that the page is there.
        EXPECT_TRUE(fs::is_regular_file(page)) << page;
    }
}

// The same pages in the four languages, each naming its language.
TEST_F(AideLanguesPirox, SamePagesInEveryLanguage) {
    const fs::path aide = fs::path(CheminConstruction()) / "share/pirox/Aide";
    auto pages = [&](const char* langue) {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(aide / (std::string("Aide pirox_") + langue)))
            r.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, and the lists are compared
        // element by element.
        std::sort(r.begin(), r.end());
        return r;
    };
    const std::vector<std::string> francais = pages("FRA");
    // Two empty folders would compare equal and the loop over the pages would check nothing.
    ASSERT_FALSE(francais.empty());
    const struct {
        const char* Dossier;
        const char* Lang;
    } langues[] = {{"ENU", "lang=\"en\""}, {"ESP", "lang=\"es\""}, {"ARA", "lang=\"ar\" dir=\"rtl\""}};
    for (const auto& l : langues) {
        // Equal lists rule out a page lacking in the translation as well as one that French does
        // not have.
        EXPECT_EQ(pages(l.Dossier), francais) << l.Dossier;
        for (const std::string& p : francais)
            EXPECT_NE(LitFichierTest(aide / (std::string("Aide pirox_") + l.Dossier) / p).find(l.Lang),
                      std::string::npos)
                << l.Dossier << "/" << p;
    }
}

// An installation whose help has the French pages only: an English start warns once.
TEST_F(AideLanguesPirox, MissingLanguageWarnsOnce) {
    const fs::path construction = CheminConstruction();
    const fs::path inst = fs::path(tmp.Chemin()) / "inst";
    fs::create_directories(inst / "bin");
    fs::create_directories(inst / "share/pirox/Aide");
    std::error_code e;
    // A hard link has its own path under inst, where resolving a symbolic link would lead back to
    // the build folder. It cannot cross file systems, hence the error code and the copy.
    fs::create_hard_link(construction / "bin/pirox", inst / "bin/pirox", e);
    if (e) fs::copy_file(construction / "bin/pirox", inst / "bin/pirox");
    fs::create_directory_symlink(construction / "lib", inst / "lib");
    // Aide stays a real folder: linking it whole would bring in the other languages.
    for (const fs::directory_entry& d : fs::directory_iterator(construction / "share/pirox"))
        if (d.path().filename() != "Aide") fs::create_symlink(d.path(), inst / "share/pirox" / d.path().filename());
    fs::create_directory_symlink(construction / "share/pirox/Aide/Aide pirox_FRA", inst / "share/pirox/Aide/Aide pirox_FRA");
    // The modes given by create_directories depend on the umask; these folders get a fixed one.
    for (const fs::path& p : {inst, inst / "share", inst / "share/pirox", inst / "share/pirox/Aide"})
        ::chmod(p.c_str(), 0755);
    Programme = (inst / "bin/pirox").string();
    const std::string r = LanceEn("1033", "quitte\n");
    EXPECT_EQ(LignesDebutant(r, "message "), (std::vector<std::string>{"message The help file cannot be found"})) << r;
    // The same installation started in French says nothing, so the warning above comes from the
    // missing language and not from the linked layout.
    const std::string f = LanceEn("1036", "quitte\n");
    EXPECT_TRUE(LignesDebutant(f, "message ").empty()) << f;
}

} // namespace
