// The real program under Xvfb with a window manager (Openbox) and its shipped skin, on the simulated
// Q7 box: whatever its parameter panel shows (each of its pages, each tab, each trigger source, each
// acquisition mode), the main window's frame lies inside the screen's available area, maximised and
// restored, with the panel's rows, the status bar and the bars on the screen or in a scroll area;
// every window of the registry and the options window on each of its pages lies inside it too, the
// options window with its buttons. On 1366×768 in French and Arabic, and on 1600×900.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace std::chrono_literals;

struct TCas {
    const char* Langue; // code of the language file
    const char* Nom;
    const char* Ecran;
};

std::string NomCas(const ::testing::TestParamInfo<TCas>& i) {
    return i.param.Nom;
}

// The sources of the trigger with inputs 1 and 2 active: none, external, each input.
constexpr int kSources = 4;

// The panel's states in turn; after each, the main window is looked at maximised, then restored.
std::vector<std::pair<std::string, std::string>> EtatsPanneau() {
    std::vector<std::pair<std::string, std::string>> r;
    r.emplace_back("liste des courbes", "controle BoutonListeCourbes\n");
    r.emplace_back("emission", "controle BoutonParametrageEmission\n");
    r.emplace_back("acquisition",
                   "controle BoutonParametrageAcquisition\ncontrole PageControl_Cadencement 0\n");
    for (int i = 0; i < kSources; ++i)
        r.emplace_back("temporelle source " + std::to_string(i),
                       "controle ComboBoxSynchro " + std::to_string(i) + "\nvaleur bsSkinComboBoxPreTrig\n");
    r.emplace_back("periodique", "controle CasePeriodique 1\n");
    for (int i = 0; i < kSources; ++i)
        r.emplace_back("periodique source " + std::to_string(i),
                       "controle ComboBoxSynchro " + std::to_string(i) + "\n");
    r.emplace_back("pas a pas", "controle CasePeriodique 0\ncontrole PageControl_Cadencement 1\n");
    r.emplace_back("pas a pas instrumentee",
                   "controle CaseAbscisseInstrumente 1\ncontrole bsSkinCheckRadioBoxEntreeClavier 1\n");
    r.emplace_back("pas a pas clavier", "controle CaseAbscisseClavier 1\n");
    r.emplace_back("xy", "controle bsSkinCheckRadioBoxEntreeClavier 0\ncontrole PageControl_Cadencement 2\n");
    for (int i = 0; i < kSources; ++i)
        r.emplace_back("xy source " + std::to_string(i),
                       "controle ComboBoxSynchro " + std::to_string(i) + "\n");
    // The modes of the "Acquisition" menu, each switched on then off, the time page shown.
    r.emplace_back("trms", "controle PageControl_Cadencement 0\naction AcquisitionTRMS1\n");
    for (int i = 0; i < kSources; ++i)
        r.emplace_back("trms source " + std::to_string(i),
                       "controle ComboBoxSynchro " + std::to_string(i) + "\n");
    r.emplace_back("wattmetre", "action AcquisitionTRMS1\naction WattJoule1\n");
    r.emplace_back("frequencemetre", "action WattJoule1\naction Modefrquencemtre1\n");
    for (int i = 0; i < kSources; ++i)
        r.emplace_back("frequencemetre source " + std::to_string(i),
                       "controle ComboBoxSynchro " + std::to_string(i) + "\n");
    r.emplace_back("fin des modes", "action Modefrquencemtre1\ncontrole ComboBoxSynchro 2\n");
    return r;
}

// The whole walk: the panel's states, the options window on each page, each window of the registry.
std::string Script() {
    std::ostringstream s;
    s << "attends carte 60\nentrees 0 1\n";
    for (const auto& [repere, lignes] : EtatsPanneau())
        s << "repere " << repere << '\n'
          << lignes
          << "principale max 30\nplacement principale\nprincipale normal 30\nplacement principale\n";
    // Its pages chosen in its list; more rows than pages leave the last one shown.
    s << "repere options\naction Options1\ndevant FicheOption 60\n";
    for (int p = 0; p < 12; ++p)
        s << "repere options page " << p << "\ncontrole bsSkinListBoxCategorie " << p
          << "\nvaleur bsSkinListBoxCategorie\nplacement\n";
    s << "fermefenetres\n";
    for (int n = 0; n < 48; ++n)
        s << "repere fenetre " << n << "\nfenetre " << n << "\nplacement\nfermefenetres\n";
    s << "repere fin\nquitte\n";
    return s.str();
}

struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Contient(const TRect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.W <= X + W && r.Y + r.H <= Y + H;
    }
};

class HauteurEcranPirox : public TProgrammeGere, public ::testing::WithParamInterface<TCas> {};

TEST_P(HauteurEcranPirox, EveryPanelStateAndWindowInsideTheScreen) {
    const TCas& c = GetParam();
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.Langue << "\r\n";
    const std::string r = Lance(Script(), 900s, {{"LANG", "fr_FR.UTF-8"}}, std::string(c.Ecran) + "x24");
    ASSERT_NE(r.find("repere fin"), std::string::npos) << r;
    for (const char* absent : {"controle", "principale", "devant FicheOption 0"})
        for (const std::string& l : LignesDebutant(r, absent))
            if (l.find(": absent") != std::string::npos || l == "devant FicheOption 0") ADD_FAILURE() << l;

    std::set<std::string> etats;
    for (const auto& [etat, lignes] : EtatsPanneau())
        etats.insert(etat);
    std::string repere, fautes;
    std::map<std::string, int> principales; // state -> main-window reports (maximised, restored)
    std::set<std::string> pagesOptions;     // the options window's pages seen
    int fenetres = 0;
    bool preTrig = false;
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("repere ", 0) == 0) {
            repere = l.substr(7);
        } else if (l.rfind("placement ", 0) == 0) {
            std::istringstream m(l.substr(10));
            std::string nom, mot;
            TRect cadre, zone;
            m >> nom >> cadre.X >> cadre.Y >> cadre.W >> cadre.H >> mot >> zone.X >> zone.Y >> zone.W >>
                zone.H;
            if (!zone.Contient(cadre)) fautes += repere + ": " + l + "\n";
            if (etats.count(repere))
                ++principales[repere];
            else
                ++fenetres;
        } else if (l.rfind("hors ", 0) == 0 && repere.rfind("fenetre ", 0) != 0) {
            // The main window's controls and the options window's buttons (those of the registry's
            // windows are looked at without a window manager, by the walk of every window).
            fautes += repere + ": " + l + "\n";
        } else if (l.rfind("valeur bsSkinComboBoxPreTrig ", 0) == 0) {
            preTrig = preTrig || l.find("absent") == std::string::npos;
        } else if (l.rfind("valeur bsSkinListBoxCategorie ", 0) == 0) {
            pagesOptions.insert(l.substr(l.find(' ', 30) + 1));
        }
    }
    EXPECT_TRUE(fautes.empty()) << fautes;
    // Every state looked at twice; the trigger's pre-trigger row was among what the panel showed.
    for (const auto& [etat, lignes] : EtatsPanneau())
        EXPECT_EQ(principales[etat], 2) << etat << "\n" << r;
    EXPECT_TRUE(preTrig) << r;
    // The options window's pages (nine in this edition) and the registry's windows were all opened.
    EXPECT_GE(pagesOptions.size(), 9u) << r;
    EXPECT_GE(fenetres, 40 + 12) << r;
}

// One suite per screen, so that the two run beside each other.
INSTANTIATE_TEST_SUITE_P(Ecran1366, HauteurEcranPirox,
                         ::testing::Values(TCas{"1036", "fr", "1366x768"}, TCas{"1025", "ar", "1366x768"}),
                         NomCas);
INSTANTIATE_TEST_SUITE_P(Ecran1600, HauteurEcranPirox, ::testing::Values(TCas{"1036", "fr", "1600x900"}),
                         NomCas);

} // namespace
