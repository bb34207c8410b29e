// The spectrogram and spectral kinetics windows reached from the real main window's menu (offscreen):
// "FFT 3D" follows its configuration key, "Cinétique spectrale" the spectrometry edition; each opens
// its registry window once, and the registry writes and reads them back.
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/processing/fichecinetiquespectrale.h"
#include "app/processing/fichespectrogramme.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/cartes.h"
#include "core/program/typefonction.h"
#include "tests/app/panneau_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

namespace {

// Drives the menu through two option sets, first with both items off and then with both on, and
// follows each item from its menu path to the window the registry holds under number 43 or 44. The
// registry is shared state: the windows opened by the menu loop are the ones later written to a
// file, dropped and rebuilt from its text, so the steps depend on their order.
class Fiches3DMenu : public PanneauFenetre {
protected:
    TMenuPrincipal& Menu() { return *fiche->MenuPrincipal(); }
    static TOptionsMenu Options(bool fft3d, bool spec) {
        TOptionsMenu o;
        // Answers true for every key except Fct_FFT3D, which follows the argument, so only that
        // key and Spec differ between two option sets.
        o.Cle = [fft3d](int k) { return k != Fct_FFT3D || fft3d; };
        o.TypeCarte = IC_KaltoQ7;
        o.Carte = true;
        o.Spec = spec;
        return o;
    }
    void TearDown() override {
        // Existante gives null for a window that isn't registered, as when a test stops early,
        // hence the check before hiding.
        for (int n : {43, 44})
            if (TFicheBaseSkin* f = GestionFiche().Existante(n)) f->hide();
        PanneauFenetre::TearDown();
    }
};

TEST_F(Fiches3DMenu, ItemsOuvrentLesFenetresEtLeRegistreLesRelit) {
    Menu().AppliqueOptions(Options(false, false));
    EXPECT_FALSE(Menu().Action("FFT3D1")->isVisible());
    EXPECT_FALSE(Menu().Action("CintiqueSpectrale1")->isVisible());
    Menu().AppliqueOptions(Options(true, true));
    struct Cas {
        const char* chemin;
        const char* champ;
        int numero;
        const char* titre;
    } cas[] = {{"Traitements|Calculs spécifiques|FFT 3D", "FFT3D1", 43, "Spectrogramme / FFT 3D"},
               {"Traitements|Cinétique spectrale", "CintiqueSpectrale1", 44, "Cinétique spectrale"}};
    for (const Cas& c : cas) {
        QAction* a = Menu().ParChemin(c.chemin);
        ASSERT_NE(a, nullptr) << c.chemin;
        EXPECT_EQ(a, Menu().Action(c.champ));
        // Qt ignores trigger() on a disabled action, so stopping here reports the cause, with the
        // tooltip, rather than a missing window later.
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << c.chemin << " " << a->toolTip().toStdString();
        a->trigger();
        TFicheBaseSkin* f = GestionFiche().Existante(c.numero);
        ASSERT_NE(f, nullptr) << c.chemin;
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle().toStdString(), c.titre);
        f->hide();
        // A second trigger after hiding must find the same object: an equal pointer shows the
        // window was reused, not built again.
        a->trigger();
        EXPECT_EQ(GestionFiche().Existante(c.numero), f);
    }
    EXPECT_NE(dynamic_cast<TFicheSpectrogramme*>(GestionFiche().Existante(43)), nullptr);
    EXPECT_NE(dynamic_cast<TFicheCinetiqueSpectrale*>(GestionFiche().Existante(44)), nullptr);

    // Written with the document's blocks, freed, read back: both come back shown.
    TDossierTemporaire dossier;
    const std::string fichier = dossier / "fenetres.pirox";
    GestionFiche().Ecrire(fichier);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    EXPECT_NE(texte.find("BLOC-Spectrogramme"), std::string::npos);
    EXPECT_NE(texte.find("BLOC-Cinetique Spectrale"), std::string::npos);
    // Empties the registry, so the windows found after Lire can only come from the text; pointers
    // taken earlier must not be used past this point.
    GestionFiche().Init();
    EXPECT_EQ(GestionFiche().Existante(43), nullptr);
    EXPECT_EQ(GestionFiche().Lire(texte), "");
    for (int n : {43, 44}) {
        ASSERT_NE(GestionFiche().Existante(n), nullptr) << n;
        EXPECT_TRUE(GestionFiche().Existante(n)->isVisible()) << n;
    }
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // Vus.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

} // namespace
