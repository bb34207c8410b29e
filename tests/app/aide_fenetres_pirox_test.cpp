// The real program under Xvfb in English and Arabic: F1 in the print window, in the Options window
// (on its category list and on a control of two of its pages), on an input button of the
// acquisition panel and on the curve list asks for the page of that help context in the language's
// help, and the page is there; no "cannot be found" message.
#include "../chemins_construction.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class AideFenetresPirox : public TProgrammeScripte {
protected:
    std::string LanceEn(const char* code, const std::string& script) {
        fs::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << code << "\r\n";
        return TProgrammeScripte::Lance(script, 120s, {{"LANG", "fr_FR.UTF-8"}}, "1024x768x24");
    }
};

TEST_F(AideFenetresPirox, F1OpensTheWindowsPageInTheLanguage) {
    const struct {
        const char* Code;
        const char* Dossier;
        const char* Imprimer;
        const char* Options;
    } cas[] = {{"1033", "ENU", "File|Print", "Tools|Options"},
               {"1025", "ARA", "ملف|طباعة", "أدوات|الخيارات"}};
    for (const auto& c : cas) {
        const std::string r = LanceEn(c.Code, std::string("menu ") + c.Imprimer + "\n"
                                                  "aide\n"
                                                  "aide ComboBoxChoixImprimante\n"
                                                  "controle BoutonQuitter\n"
                                                  "menu " + c.Options + "\n"
                                                  "aide bsSkinListBoxCategorie\n"
                                                  "controle bsSkinListBoxCategorie 3\n"
                                                  "aide EditCheminTravail\n"
                                                  "controle bsSkinListBoxCategorie 2\n"
                                                  "aide RadioIngenieur\n"
                                                  "controle BoutonAnnuler\n"
                                                  "aide PanelEA0\n"
                                                  "controle BoutonListeCourbes\n"
                                                  "aide FrameListeCourbes\n"
                                                  "quitte\n");
        const std::string dossier =
            std::string(CheminConstruction()) + "/share/pirox/Aide/Aide pirox_" + c.Dossier + "/";
        std::vector<std::string> attendues;
        for (const char* n : {"5100", "5100", "2900", "2950", "2930", "8100", "8200"})
            attendues.push_back("page d'aide " + dossier + n + ".html");
        const std::vector<std::string> pages = LignesDebutant(r, "page d'aide ");
        EXPECT_EQ(pages, attendues) << c.Code << "\n" << r;
        for (const std::string& p : pages) EXPECT_TRUE(fs::is_regular_file(p.substr(12))) << p;
        EXPECT_TRUE(LignesDebutant(r, "message ").empty()) << c.Code << "\n" << r;
        EXPECT_EQ(r.find("absent"), std::string::npos) << c.Code << "\n" << r;
    }
}

// The spreadsheet's popup item "Aide", in English and Spanish, opens the spreadsheet's page in the
// language's help, as F1 does in that window.
TEST_F(AideFenetresPirox, SpreadsheetHelpItemOpensItsPage) {
    const struct {
        const char* Code;
        const char* Dossier;
        const char* Tableur;
        const char* Aide;
    } cas[] = {{"1033", "ENU", "Processing|Spreadsheet", "Help"},
               {"1034", "ESP", "Tratamientos|Hoja de cálculo", "Ayuda"}};
    for (const auto& c : cas) {
        const std::string r = LanceEn(c.Code, std::string("menu ") + c.Tableur + "\n" +
                                                  "tableur menu " + c.Aide + "\n" +
                                                  "aide StringGridTableur\n"
                                                  "quitte\n");
        const std::string page = std::string("page d'aide ") + CheminConstruction() +
                                 "/share/pirox/Aide/Aide pirox_" + c.Dossier + "/1300.html";
        EXPECT_EQ(LignesDebutant(r, "page d'aide "), (std::vector<std::string>{page, page}))
            << c.Code << "\n" << r;
        EXPECT_TRUE(fs::is_regular_file(page.substr(12))) << page;
        EXPECT_TRUE(LignesDebutant(r, "message ").empty()) << c.Code << "\n" << r;
        EXPECT_EQ(r.find("absent"), std::string::npos) << c.Code << "\n" << r;
    }
}

// In Spanish on the simulated PCI card: the pH sensor's calibration window, opened from "Edición",
// gives its own page to F1 and to its help button, shown once the signal is chosen.
TEST_F(AideFenetresPirox, CalibrationWindowOpensItsPage) {
    const std::string r = LanceEn("1034", "menu Herramientas|Opciones\n"
                                          "controle bsSkinListBoxCategorie 0\n"
                                          "controle bsSkinComboBoxInterface 0\n"
                                          "controle BoutonOK\n"
                                          "capteur 1 code 48\n"
                                          "etalonnage attends 60\n"
                                          "menu Edición|Capteur de pH et redox en canal 0\n"
                                          "aide\n"
                                          "clic BoutonpH\n"
                                          "clic bsSkinButton2\n"
                                          "etalonnage\n"
                                          "quitte\n");
    EXPECT_NE(r.find("etalonnage TFicheEtalonnageKIVO3 |"), std::string::npos) << r;
    const std::string page =
        std::string("page d'aide ") + CheminConstruction() + "/share/pirox/Aide/Aide pirox_ESP/9300.html";
    EXPECT_EQ(LignesDebutant(r, "page d'aide "), (std::vector<std::string>{page, page})) << r;
    EXPECT_TRUE(fs::is_regular_file(page.substr(12))) << page;
    EXPECT_TRUE(LignesDebutant(r, "message ").empty()) << r;
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
}

} // namespace
