// The real program under Xvfb with Openbox and its shipped skin (one case without a window manager),
// driven by its test script hook: every window of the registry and every tool window the menus open
// lies inside the screen's available area with all its buttons, on screens of 1366×768 and 1600×900,
// and no label's or button's text is wider than the room its control gives it, there, in the main
// window at its first size and in the work plan's windows tiled by each of the mosaic's layouts, in
// the four languages; a long comment stays inside its graph's plotting pane at every tile's size.
#include "app/main/dispositionsmosaique.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace {
using namespace std::chrono_literals;

// Main-menu items that open a tool window outside the registry (or one of the registry's by the
// menu's own way).
const char* const kActions[] = {"Import1",  "Export1",   "MesureAuto1", "TableauDeBord1",
                                "Options1", "Synthese1", "Aproposde1"};

// The mosaic's layouts for five and for six windows.
const std::pair<int, int> kDispositions[] = {{5, 10}, {6, 12}};
const char* const kCommentaire = "Charge du condensateur à travers la résistance de 10 kΩ";

struct TCas {
    const char* Langue; // code of the language file
    const char* Nom;
    const char* Ecran;
    bool Gestionnaire = true; // Openbox manages the display
    // Inside the class, so that the unity build's renaming of file-local names leaves it to gtest.
    friend void PrintTo(const TCas& c, std::ostream* os) {
        *os << c.Nom << ' ' << c.Ecran << (c.Gestionnaire ? " openbox" : " sans gestionnaire");
    }
};

std::string NomCas(const ::testing::TestParamInfo<TCas>& i) {
    return i.param.Nom;
}

// The whole walk: the main window, each window of the registry, the menus' tool windows, the
// import window with a pairing frame, the comment window with its list folded, the spreadsheet
// re-tiled, the work plan's windows tiled by every layout, the modelling window's model picker; each
// window looked at, then closed.
std::string Script(const std::string& csv, bool gere) {
    std::ostringstream s;
    s << "geometrie Digit7Segment1\necran\nrepere principale\nplacement\ntextes\n";
    for (int n = 0; n < 48; ++n)
        s << "repere fenetre " << n << "\nfenetre " << n << "\nplacement\ntextes\nfermefenetres\n";
    for (const char* a : kActions)
        s << "repere action " << a << "\naction " << a << "\nplacement\ntextes\nfermefenetres\n";
    s << "repere import\nreponse texte " << csv
      << "\naction Import1\nimport 1 abscisse 0\nplacement\ntextes\nfermefenetres\n";
    s << "repere commentaire\ngraphe 1 menu Cr_Commentaire\ncontrole "
         "BoutonRoulerScalaires\nplacement\ntextes\n"
         "fermefenetres\n";
    // Registry windows opened after the options window, and after the main window was restored then
    // maximised again by the window manager: centred as the first time.
    s << "repere apres options\nfenetre 34\nplacement\nfermefenetres\n";
    if (gere)
        s << "repere apres restauration\nprincipale normal 60\nprincipale max 60\nfenetre 38\nplacement\n"
             "fermefenetres\n";
    s << "repere tableur\naction Tableur1\naction Mosaique1\ntextes\n";
    // Two graphs, the spreadsheet, the displays and the calculation sheet, then a third graph:
    // every layout the mosaic offers for five and for six windows; a long comment on graph 1.
    s << "repere commentaire long\ngraphe 1 menu Cr_Commentaire\ncontrole Memo " << kCommentaire
      << "\ncontrole BoutonOK\naction NouvelleFenetre1\naction Afficheurs1\nrepere feuille de calculs\n"
         "action Calcul1\ntextes\n";
    for (const auto& [fenetres, dispositions] : kDispositions) {
        if (fenetres == 6) s << "action NouvelleFenetre1\n";
        for (int d = 1; d <= dispositions; ++d)
            s << "repere mosaique " << fenetres << ' ' << d << "\naction ChoixMosaique\nmosaique " << d
              << "\ncontrole BoutonOK\nfenetres\ntextes\ngraphe 1 annotations\n";
    }
    s << "repere choix du modele\nfenetre 22\nclic bsSkinButtonNomModele\nplacement\ntextes\nfermefenetres\n";
    s << "repere fin\nquitte\n";
    return s.str();
}

struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Contient(const TRect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.W <= X + W && r.Y + r.H <= Y + H;
    }
};

class PlacementFenetresPirox : public TProgrammeGere, public ::testing::WithParamInterface<TCas> {
protected:
    void SetUp() override {
        AvecGestionnaire = GetParam().Gestionnaire;
        TProgrammeGere::SetUp();
    }
    void FenetresDansEcranTextesEntiers();
};
// Without a window manager: the program places and sizes its main window itself.
class PlacementFenetresSansGestionnairePirox : public PlacementFenetresPirox {};

TEST_P(PlacementFenetresPirox, WindowsInsideTheScreenAndTextsUncut) {
    FenetresDansEcranTextesEntiers();
}
TEST_P(PlacementFenetresSansGestionnairePirox, WindowsInsideTheScreenAndTextsUncut) {
    FenetresDansEcranTextesEntiers();
}

void PlacementFenetresPirox::FenetresDansEcranTextesEntiers() {
    const TCas& c = GetParam();
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.Langue << "\r\n";
    std::ofstream(tmp / "deux.csv", std::ios::binary) << "temps;tension\r\n0;1\r\n1;2\r\n";
    const std::string r =
        Lance(Script(tmp / "deux.csv", c.Gestionnaire), 600s, {{"LANG", "fr_FR.UTF-8"}}, std::string(c.Ecran) + "x24");
    ASSERT_NE(r.find("repere fin"), std::string::npos) << r;
    EXPECT_NE(r.find("import 1 abscisse temps"), std::string::npos) << r;
    for (const char* refus : {"action Afficheurs1 ", "action Calcul1 ", "action NouvelleFenetre1 ",
                              "action ChoixMosaique ", "mosaique absente", "graphe 1 : absent"})
        EXPECT_EQ(r.find(refus), std::string::npos) << refus << "\n" << r;
    // Each layout tiled the five, then the six windows.
    for (const auto& [fenetres, dispositions] : kDispositions)
        for (int d = 1; d <= dispositions; ++d)
            EXPECT_NE(r.find("\nmosaique " + std::to_string(fenetres) + ' ' + std::to_string(d) + " | "),
                      std::string::npos)
                << fenetres << " fenêtres, disposition " << d << "\n" << r;
    // The mini-chronometer's digits are tall enough to be read.
    const std::string chiffre = DerniereLigne(r, "geometrie Digit7Segment1 ");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(chiffre.c_str(), "geometrie Digit7Segment1 %d %d %d %d", &x, &y, &w, &h), 4) << r;
    EXPECT_GE(h, 22) << chiffre;

    // Every window opened: its frame inside the available area, no button outside it; each window
    // of the registry and of the menus (all fit) centred on the main window as it first opens, and
    // again when opened after the options window and after the main window's restore.
    TRect principale;
    ASSERT_EQ(std::sscanf(DerniereLigne(r, "ecran ").c_str(), "ecran %*dx%*d principale %d %d %d %d",
                          &principale.X, &principale.Y, &principale.W, &principale.H),
              4)
        << r;
    std::string repere, fautes;
    int fenetres = 0, centrees = 0, cadres = 0, tuiles = 0;
    // The last mosaic chosen: its layout, its zones' titles, the background.
    int disposition = 0;
    std::vector<std::string> titres;
    QSize fond;
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("repere ", 0) == 0) {
            repere = l.substr(7);
        } else if (l.rfind("mosaique ", 0) == 0) {
            std::istringstream m(l.substr(9));
            int n = 0;
            m >> n >> disposition;
            titres.clear();
            for (std::string t; std::getline(m, t, '|');) {
                t.erase(0, t.find_first_not_of(' '));
                t.erase(t.find_last_not_of(' ') + 1);
                if (!t.empty()) titres.push_back(t);
            }
        } else if (l.rfind("fenetres ", 0) == 0) {
            int w = 0, h = 0;
            std::sscanf(l.c_str(), "fenetres %dx%d", &w, &h);
            fond = QSize(w, h);
        } else if (l.rfind("fenetre ", 0) == 0 && repere.rfind("mosaique ", 0) == 0) {
            // Each window at its zone of the layout (its title the last words but four); no
            // narrower than the zone, wider only where the window cannot be narrower.
            std::istringstream mots(l.substr(8));
            std::vector<std::string> m;
            for (std::string w; mots >> w;) m.push_back(w);
            if (m.size() < 5) continue;
            std::string titre;
            for (size_t i = 0; i + 4 < m.size(); ++i) titre += (i ? " " : "") + m[i];
            const TRect g{std::stoi(m[m.size() - 4]), std::stoi(m[m.size() - 3]), std::stoi(m[m.size() - 2]),
                          std::stoi(m[m.size() - 1])};
            const auto k = std::find(titres.begin(), titres.end(), titre) - titres.begin();
            const QSize apercu(mosaique::LargeurApercu, mosaique::HauteurApercu);
            const std::vector<QRect> zones = mosaique::ZonesPixels(disposition, static_cast<int>(titres.size()), apercu);
            if (k >= static_cast<long>(zones.size())) {
                fautes += repere + ": sans zone " + l + "\n";
                continue;
            }
            ++tuiles;
            const QRect z = mosaique::PositionFenetre(zones[static_cast<size_t>(k)], apercu, fond);
            if (g.X != z.x() || g.Y != z.y() || g.H != z.height() || g.W < z.width())
                fautes += repere + ": " + l + " au lieu de " + std::to_string(z.x()) + " " + std::to_string(z.y()) +
                          " " + std::to_string(z.width()) + " " + std::to_string(z.height()) + "\n";
        } else if (l.rfind("placement ", 0) == 0) {
            std::istringstream m(l.substr(10));
            std::string nom, mot;
            TRect cadre, zone;
            m >> nom >> cadre.X >> cadre.Y >> cadre.W >> cadre.H >> mot >> zone.X >> zone.Y >> zone.W >>
                zone.H;
            ++fenetres;
            if (!zone.Contient(cadre)) fautes += repere + ": " + l + "\n";
            if (nom == "FicheExport" || nom == "FicheSplachScreen" || repere.rfind("apres ", 0) == 0 ||
                repere.rfind("fenetre ", 0) == 0 || repere.rfind("action ", 0) == 0) {
                ++centrees;
                const int dx = 2 * cadre.X + cadre.W - 2 * principale.X - principale.W;
                const int dy = 2 * cadre.Y + cadre.H - 2 * principale.Y - principale.H;
                if (std::abs(dx) > 4 || std::abs(dy) > 4) fautes += repere + ": pas centrée " + l + "\n";
            }
        } else if (l.rfind("hors ", 0) == 0 || l.rfind("coupe ", 0) == 0) {
            fautes += repere + ": " + l + "\n";
        } else if (l.rfind("graphe 1 cadre ", 0) == 0) {
            // The comment's box inside the plotting pane, whatever the size its tile gives the graph.
            TRect boite, volet;
            int x2 = 0, y2 = 0;
            if (std::sscanf(l.c_str(), "graphe 1 cadre %d %d %d %d volet %d %d", &boite.X, &boite.Y, &x2, &y2,
                            &volet.W, &volet.H) != 6)
                continue;
            ++cadres;
            boite.W = x2 - boite.X;
            boite.H = y2 - boite.Y;
            if (boite.W <= 0 || !TRect{-1, -1, volet.W + 2, volet.H + 2}.Contient(boite))
                fautes += repere + ": " + l + "\n";
        }
    }
    EXPECT_TRUE(fautes.empty()) << fautes;
    EXPECT_EQ(cadres, 22) << r;
    EXPECT_EQ(tuiles, 5 * 10 + 6 * 12) << r;
    // The registry's windows of this edition and the tool windows were all opened.
    EXPECT_GE(fenetres, 40) << r;
    EXPECT_GE(centrees, 50) << r;
}

// The windows other windows open, each reached as the user reaches it: the smart sensors' mode
// window and calibration windows after a plug, the graph's axis dialogs (a double click on an axis),
// its curve properties window (the curve menu of a curve clicked in the top pane) and the style
// window that one opens, the vectors window's scale dialog, and the step-by-step acquisition window
// (the "Pas à pas" page, then the acquisition command). Each lies inside the available area with
// its buttons, is the active window, in front of the main window and its graphs, and no text of it
// is cut.
struct TEtape {
    const char* Repere;
    const char* Lignes;
    const char* Fenetre; // object name of the window the step opens
};
const TEtape kEtapes[] = {
    {"axe bas", "attends carte 60\nentrees 0 1\npoints 20\nacquisition\ngraphe 1 axe bas\n", "FicheAxe"},
    {"axe gauche", "graphe 1 axe gauche\n", "FicheAxe"},
    // The secondary ordinate's, once a curve is moved onto it from its menu.
    {"axe droite", "graphe 1 courbe EA2\ngraphe 1 menu Passersurlautreordonne1\ngraphe 1 axe droite\n",
     "FicheAxe"},
    {"proprietes", "graphe 1 courbe EA1\ngraphe 1 menu Proprits2\n", "FicheProprieteCourbe"},
    {"style", "clic img1\n", "FicheSelectionStyleCourbe"},
    // The curves dragged from the curve list, shown as the user shows it.
    {"echelles des vecteurs",
     "controle BoutonListeCourbes\nfenetre 31\ndepose 31 EA1\ndepose2 31 EA2\nclic BoutonEchelles\n",
     "TFicheEchellesVecteur"},
    {"pas a pas",
     "controle BoutonParametrageAcquisition\ncontrole PageControl_Cadencement 1\ncontrole EditNomAbscisse V\n"
     "action AcquisitionEntre1\nattends fenetre FicheAcquisitionPasAPas 60\n",
     "FicheAcquisitionPasAPas"},
    // Last: the conductimeter allows no timed run.
    {"choix du mode", "active\ncapteur 1 KRZ -1 0.001413\nattends fenetre FicheChoixCptQ7 60\n",
     "FicheChoixCptQ7"},
    {"etalonnage", "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\n", "FicheEtalonnageKRZ_Q7"},
    // The pH sensor in its dissolved CO2 mode: the linear calibration window.
    {"etalonnage lineaire",
     "capteur 2 KIVO\nattends fenetre FicheChoixCptQ7 60\ncontrole RadioGroupKIVO_1 1\nclic bsSkinButton1\n",
     "FicheEtalonnage"},
    // The drop counter's calibration opens as it is plugged.
    {"etalonnage compte-gouttes", "capteur 3 GLAV\n", "TFicheEtalonnageGLAV_Q7"},
};

std::string ScriptFenetresFilles() {
    std::ostringstream s;
    for (const TEtape& e : kEtapes) {
        s << "repere " << e.Repere << '\n' << e.Lignes << "devant " << e.Fenetre << " 60\necran\nplacement\ntextes\n";
        // The style window is closed with the properties window it was opened from, the
        // calibration window opens from the mode window.
        const std::string r = e.Repere;
        if (r != "proprietes" && r != "choix du mode") s << "fermefenetres\n";
    }
    s << "repere fin\nquitte\n";
    return s.str();
}

TEST_P(PlacementFenetresPirox, WindowsOpenedFromOtherWindows) {
    const TCas& c = GetParam();
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.Langue << "\r\n";
    const std::string r = Lance(ScriptFenetresFilles(), 600s, {{"LANG", "fr_FR.UTF-8"}}, std::string(c.Ecran) + "x24");
    ASSERT_NE(r.find("repere fin"), std::string::npos) << r;
    for (const char* absent : {": absent", ": désactivé", ": cachée", "délai dépassé"})
        EXPECT_EQ(r.find(absent), std::string::npos) << r;
    std::string repere, fautes;
    std::map<std::string, std::string> devant; // step -> its "devant" line
    std::map<std::string, int> centrees;      // step -> its window found centred on the main window
    TRect principale;
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("repere ", 0) == 0) {
            repere = l.substr(7);
        } else if (l.rfind("devant ", 0) == 0) {
            devant[repere] = l;
        } else if (l.rfind("ecran ", 0) == 0) {
            int w = 0, h = 0;
            std::sscanf(l.c_str(), "ecran %dx%d principale %d %d %d %d", &w, &h, &principale.X, &principale.Y,
                        &principale.W, &principale.H);
            // The main window stays on the screen too.
            if (!TRect{0, 0, w, h}.Contient(principale)) fautes += repere + ": " + l + "\n";
        } else if (l.rfind("placement ", 0) == 0) {
            std::istringstream m(l.substr(10));
            std::string nom, mot;
            TRect cadre, zone;
            m >> nom >> cadre.X >> cadre.Y >> cadre.W >> cadre.H >> mot >> zone.X >> zone.Y >> zone.W >> zone.H;
            if (!zone.Contient(cadre)) fautes += repere + ": " + l + "\n";
            // Placed once its controls are laid out: centred on the main window, then moved inside
            // the area.
            const int x = std::max(zone.X, std::min(principale.X + (principale.W - cadre.W) / 2, zone.X + zone.W - cadre.W));
            const int y = std::max(zone.Y, std::min(principale.Y + (principale.H - cadre.H) / 2, zone.Y + zone.H - cadre.H));
            for (const TEtape& e : kEtapes)
                if (repere == e.Repere && nom == e.Fenetre && std::abs(cadre.X - x) <= 2 && std::abs(cadre.Y - y) <= 2)
                    centrees[repere] = 1;
        } else if (l.rfind("hors ", 0) == 0 || l.rfind("coupe ", 0) == 0) {
            fautes += repere + ": " + l + "\n";
        }
    }
    EXPECT_TRUE(fautes.empty()) << fautes;
    for (const TEtape& e : kEtapes) {
        EXPECT_EQ(devant[e.Repere], std::string("devant ") + e.Fenetre + " 1") << e.Repere << "\n" << r;
        EXPECT_EQ(centrees[e.Repere], 1) << e.Repere << " pas centrée\n" << r;
    }
}

// Two suites per screen, so that the four run beside each other.
INSTANTIATE_TEST_SUITE_P(Ecran1366FrEn, PlacementFenetresPirox,
                         ::testing::Values(TCas{"1036", "fr", "1366x768"}, TCas{"1033", "en", "1366x768"}), NomCas);
INSTANTIATE_TEST_SUITE_P(Ecran1366EsAr, PlacementFenetresPirox,
                         ::testing::Values(TCas{"1034", "es", "1366x768"}, TCas{"1025", "ar", "1366x768"}), NomCas);
INSTANTIATE_TEST_SUITE_P(Ecran1600FrEn, PlacementFenetresPirox,
                         ::testing::Values(TCas{"1036", "fr", "1600x900"}, TCas{"1033", "en", "1600x900"}), NomCas);
INSTANTIATE_TEST_SUITE_P(Ecran1600EsAr, PlacementFenetresPirox,
                         ::testing::Values(TCas{"1034", "es", "1600x900"}, TCas{"1025", "ar", "1600x900"}), NomCas);
INSTANTIATE_TEST_SUITE_P(Ecran1366, PlacementFenetresSansGestionnairePirox,
                         ::testing::Values(TCas{"1036", "fr", "1366x768", false}), NomCas);

} // namespace
