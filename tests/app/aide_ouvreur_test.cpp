// Opening a help page where no program can open it: the message says so and names the page's file, in
// the four languages, whether PATH has no opener, the opener fails once started, or the hook cannot
// open; a missing page still says it cannot be found. A window kept in front of the others that asks
// for a page leaves that layer while the page opens, and keeps in front again once hidden.
#include "app/main/ouvreuraide.h"
#include "app/main/premierplan.h"
#include "core/base/langue/i18n.h"
#include "tests/app/panneau_environnement.h"

#include <QDialog>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {
namespace fs = std::filesystem;

class AideOuvreur : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (const char* p = std::getenv("PATH")) AncienPath = p;
        if (const char* b = std::getenv("BROWSER")) AncienBrowser = b;
        unsetenv("BROWSER");
    }
    void TearDown() override {
        TFicheMainBase::OuvrePageAide = {};
        setenv("PATH", AncienPath.c_str(), 1);
        if (AncienBrowser) setenv("BROWSER", AncienBrowser->c_str(), 1);
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        PanneauFenetre::TearDown();
    }
    // A folder holding an "xdg-open" that records its argument and ends with that code.
    std::string Ouvreur(const std::string& nom, int code) {
        const std::string d = Chemin(nom);
        fs::create_directories(d);
        std::ofstream(d + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << Chemin("ouvertures.txt") << "'\nexit "
                                       << code << "\n";
        fs::permissions(d + "/xdg-open", fs::perms::owner_all);
        return d;
    }
    // Asks for the page, then serves the events until the openers started have ended.
    void Demande(int contexte) {
        Vus.clear();
        fiche->Execute([&] { fiche->AfficheAide(contexte); });
        EXPECT_TRUE(ServirJusqua([] { return OuvreursEnCours() == 0; }, 60000));
    }
    std::string AncienPath;
    std::optional<std::string> AncienBrowser;
};

TEST_F(AideOuvreur, NoProgramToOpenThePageNamesItsFile) {
    const std::string dossier = Chemin("Aide pirox_FRA/");
    fs::create_directories(dossier);
    std::ofstream(dossier + "3000.html") << "<html></html>";
    fiche->CheminsAide.DossierAideHTML = dossier;
    const std::string page = dossier + "3000.html";
    const std::string vide = Chemin("vide");
    fs::create_directories(vide);
    const std::string echec = Ouvreur("echec", 3);
    const std::string reussite = Ouvreur("reussite", 0);
    const struct {
        int Code;
        const char* SansProgramme;
        const char* Introuvable;
    } langues[] = {
        {TI18N::CodeFrancais, "Aucun programme ne peut ouvrir la page d'aide ", "La page d'aide 1300 est introuvable."},
        {TI18N::CodeAnglais, "No program can open the help page ", "Help page 1300 cannot be found."},
        {TI18N::CodeEspagnol, "Ningún programa puede abrir la página de ayuda ",
         "No se encuentra la página de ayuda 1300."},
        {TI18N::CodeArabe, "لا يوجد برنامج يمكنه فتح صفحة المساعدة ", "لا يمكن العثور على صفحة المساعدة 1300."},
    };
    for (const auto& l : langues) {
        TI18N::CodeLangue(l.Code, true);
        const std::vector<std::string> attendu{"1:" + std::string(l.SansProgramme) + page};
        // No opener on PATH, nor a browser Qt would know.
        setenv("PATH", vide.c_str(), 1);
        Demande(3000);
        EXPECT_EQ(Vus, attendu) << l.Code;
        // An opener that fails, as "xdg-open" does without a browser: said once it has ended.
        setenv("PATH", echec.c_str(), 1);
        Demande(3000);
        EXPECT_EQ(Vus, attendu) << l.Code;
        // The hook standing for the opener cannot open it.
        TFicheMainBase::OuvrePageAide = [](const std::string&) { return false; };
        Demande(3000);
        EXPECT_EQ(Vus, attendu) << l.Code;
        TFicheMainBase::OuvrePageAide = {};
        // A page that is not there, whatever the opener.
        Demande(1300);
        EXPECT_EQ(Vus, (std::vector<std::string>{std::string("1:") + l.Introuvable})) << l.Code;
    }
    // An opener that succeeds: no message.
    setenv("PATH", reussite.c_str(), 1);
    Demande(3000);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    // Each opener started was given the page alone.
    std::ifstream in(Chemin("ouvertures.txt"));
    std::vector<std::string> lignes;
    for (std::string l; std::getline(in, l);) lignes.push_back(l);
    EXPECT_EQ(lignes, std::vector<std::string>(5, page));
}

TEST_F(AideOuvreur, WindowKeptInFrontLetsThePageOpenInFront) {
    const std::string dossier = Chemin("Aide pirox_FRA/");
    fs::create_directories(dossier);
    std::ofstream(dossier + "2900.html") << "<html></html>";
    fiche->CheminsAide.DossierAideHTML = dossier;
    std::vector<std::string> ouvertes;
    std::vector<bool> devantALOuverture;
    QDialog dialogue;
    TFicheMainBase::OuvrePageAide = [&](const std::string& page) {
        ouvertes.push_back(page);
        devantALOuverture.push_back(dialogue.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        return true;
    };
    auto active = [](QWidget& w) {
        w.activateWindow();
        return ServirJusqua([&] { return QApplication::activeWindow() == &w; });
    };
    auto devant = [&] {
        return (dialogue.windowFlags() & Qt::WindowStaysOnTopHint) &&
               (dialogue.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    };
    // Kept in front once shown (the offscreen platform activates no window shown so).
    dialogue.show();
    ASSERT_TRUE(active(dialogue));
    PremierPlan(dialogue, true);
    ASSERT_TRUE(devant());
    fiche->Execute([&] { fiche->AfficheAide(2900); });
    EXPECT_FALSE(dialogue.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialogue.isVisible());
    // The page's window takes the focus; the user comes back to the dialog: in front again.
    QWidget page;
    page.show();
    ASSERT_TRUE(active(page));
    EXPECT_FALSE(devant());
    ASSERT_TRUE(active(dialogue));
    EXPECT_TRUE(devant());
    // Asked again, then hidden: in front again for its next showing.
    fiche->Execute([&] { fiche->AfficheAide(2900); });
    EXPECT_FALSE(devant());
    dialogue.hide();
    EXPECT_TRUE(devant());
    EXPECT_EQ(ouvertes, std::vector<std::string>(2, dossier + "2900.html"));
    EXPECT_EQ(devantALOuverture, std::vector<bool>(2, false));
    // The main window asking changes nothing.
    const Qt::WindowFlags avant = fiche->windowFlags();
    fiche->Execute([&] { fiche->AfficheAide(2900); });
    EXPECT_EQ(fiche->windowFlags(), avant);
}

} // namespace
