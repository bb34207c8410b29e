// The help as built into share/pirox/Aide: every help context the program can open (the table below,
// checked against the contexts written in the program's sources) has its page in every language and
// every edition, reached from the contents page; every link of the help leads to a page that exists.
// F1 looks for the nearest context from the focused control up to its window.
#include "../chemins_construction.h"
#include "app/main/aidecontexte.h"
#include "tests/app/application_test.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

// Help contexts and what opens them.
const struct {
    int Contexte;
    const char* Ouverture;
} kPages[] = {
    {100, "Aide de Pirox"},
    {1050, "traitements volume, cumuls, statistique"},
    {1051, "fréquence cardiaque"},
    {1052, "fréquence respiratoire"},
    {1053, "intensité respiratoire"},
    {1054, "VO2max"},
    {1100, "modélisation"},
    {1200, "lissage"},
    {1300, "tableur"},
    {1400, "champ de formule du tableur"},
    {2100, "mosaïque"},
    {2200, "afficheurs"},
    {2300, "disposition des afficheurs"},
    {2400, "propriétés du cadran"},
    {2730, "commentaire"},
    {2792, "feuille de calculs, bouton Aide"},
    {2810, "mesures automatiques"},
    {2900, "options"},
    {2910, "options, page Acquisition"},
    {2930, "options, page Notation"},
    {2940, "options, page Apparence"},
    {2950, "options, page Chemin & Réseau"},
    {2960, "options, page Superviseur"},
    {3000, "menus et barre d'icônes"},
    {5100, "impression"},
    {5410, "export de courbes"},
    {5420, "import de courbes"},
    {6100, "séquence vidéo"},
    {6200, "capteurs, détection, étalonnage"},
    {6300, "feuille de notes, menu Aide"},
    {6400, "lettres grecques"},
    {6500, "unités"},
    {6600, "marqueurs d'acquisition"},
    {8100, "panneau d'acquisition"},
    {8110, "pas à pas, ordonnées clavier"},
    {8140, "page Temporelle"},
    {8150, "page XY"},
    {8170, "entrée/sortie logique"},
    {8200, "liste des courbes"},
    {8300, "émission"},
    {9200, "étalonnage oxygène"},
    {9300, "étalonnage pH / rédox"},
    {9400, "étalonnage transmittance"},
    {9700, "compte-gouttes"},
};

std::string Lit(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::set<int> ContextesDuTableau() {
    std::set<int> r;
    for (const auto& p : kPages) r.insert(p.Contexte);
    return r;
}

// The help folders of the build: one per edition and language ("Aide <edition>_<language>").
std::vector<fs::path> DossiersAide() {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(fs::path(CheminConstruction()) / "share/pirox/Aide"))
        if (e.is_directory()) r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

TEST(AidePages, EveryContextHasItsPageInEveryLanguageReachedFromTheContents) {
    const std::vector<fs::path> dossiers = DossiersAide();
    for (const char* langue : {"_FRA", "_ENU", "_ESP", "_ARA"})
        EXPECT_TRUE(std::any_of(dossiers.begin(), dossiers.end(),
                                [&](const fs::path& d) { return d.filename().string().ends_with(langue); }))
            << langue;
    const std::regex lien(R"re(href="([^"#]*)(#[^"]*)?")re");
    for (const fs::path& d : dossiers) {
        const std::string sommaire = Lit(d / "index.html");
        ASSERT_FALSE(sommaire.empty()) << d;
        for (const auto& p : kPages) {
            const std::string nom = std::to_string(p.Contexte) + ".html";
            const std::string page = Lit(d / nom);
            EXPECT_FALSE(page.empty()) << d << "/" << nom << " (" << p.Ouverture << ")";
            EXPECT_NE(sommaire.find("href=\"" + nom), std::string::npos) << d << ": " << nom;
            EXPECT_NE(page.find("<h1>"), std::string::npos) << d << "/" << nom;
        }
        // Every link of every page leads to a page of the same folder.
        for (const auto& e : fs::directory_iterator(d)) {
            const std::string texte = Lit(e.path());
            for (auto m = std::sregex_iterator(texte.begin(), texte.end(), lien); m != std::sregex_iterator();
                 ++m) {
                const std::string cible = (*m)[1].str();
                if (!cible.empty())
                    EXPECT_TRUE(fs::is_regular_file(d / cible)) << e.path() << " -> " << cible;
            }
        }
    }
}

// The contexts written in the program's windows: none is missing from the table.
TEST(AidePages, TableCoversEveryContextOfTheProgram) {
    const std::regex formes[] = {
        std::regex(R"re(setProperty\("(?:ContexteAide|AideContexte|HelpContext)",\s*(\d+)\))re"),
        std::regex(R"re(\bHelpContext\s*=\s*(\d+))re"),
        std::regex(R"re(\bContexteAide\s*=\s*(\d+))re"),
        std::regex(R"re(\bkAide\w*\s*=\s*(\d+))re"),
        std::regex(R"re(AfficheAide\((\d+)\))re"),
    };
    const std::regex tableauOptions(R"re(AidesPages\[[^\]]*\]\s*=\s*\{([^}]*)\})re");
    std::set<int> code;
    for (const auto& e : fs::recursive_directory_iterator(CheminSource("/app"))) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string texte = Lit(e.path());
        if (texte.find("Aide") == std::string::npos && texte.find("HelpContext") == std::string::npos)
            continue;
        for (const std::regex& f : formes)
            for (auto m = std::sregex_iterator(texte.begin(), texte.end(), f); m != std::sregex_iterator();
                 ++m)
                if (const int n = std::stoi((*m)[1].str()); n > 0) code.insert(n);
        std::smatch m;
        if (std::regex_search(texte, m, tableauOptions)) {
            std::istringstream liste(m[1].str());
            for (std::string n; std::getline(liste, n, ',');)
                if (const int v = std::atoi(n.c_str()); v > 0) code.insert(v);
        }
    }
    // The forms above still find the program's contexts (the print window's, the options pages').
    ASSERT_GE(code.size(), 25u);
    EXPECT_TRUE(code.count(5100) && code.count(2950) && code.count(1300) && code.count(9700));
    const std::set<int> tableau = ContextesDuTableau();
    for (int n : code) EXPECT_TRUE(tableau.count(n)) << "context " << n << " has no help page in the table";
}

// F1 takes the nearest context: the control's page, else its window; nothing above a window.
TEST(AidePages, NearestContextFromTheFocusedControl) {
    AssureApplication();
    QWidget principale;
    principale.setProperty("ContexteAide", 3000);
    QWidget fenetre(&principale, Qt::Dialog);
    fenetre.setProperty("AideContexte", 2900);
    auto* page = new QWidget(&fenetre);
    page->setProperty("AideContexte", 2950);
    auto* champ = new QWidget(page);
    auto* bouton = new QWidget(&fenetre);
    auto* calcul = new QWidget(&fenetre);
    calcul->setProperty("HelpContext", 1050);
    EXPECT_EQ(ContexteAideDe(champ), 2950);
    EXPECT_EQ(ContexteAideDe(bouton), 2900);
    EXPECT_EQ(ContexteAideDe(calcul), 1050);
    EXPECT_EQ(ContexteAideDe(&principale), 3000);
    fenetre.setProperty("AideContexte", QVariant());
    EXPECT_EQ(ContexteAideDe(bouton), 0);
    EXPECT_EQ(ContexteAideDe(nullptr), 0);
}

} // namespace
