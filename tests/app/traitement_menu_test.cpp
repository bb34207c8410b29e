// The processing windows reached from the real main window's menu (offscreen): each item opens its
// window; items hidden by their configuration keys (and "Filtrage" outside the debug mode) disappear,
// and "Calculs spécifiques" goes when none of its items is left.
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "core/program/cartes.h"
#include "core/program/typefonction.h"
#include "tests/app/panneau_environnement.h"

#include <QMenu>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct TItem {
    const char* Champ;
    const char* Chemin; // captions from the menu bar
    int Fenetre;
    const char* Titre;
    int Cle; // configuration key, -1 for none
};

const TItem kItems[] = {
    {"Derivee1", "Traitements|Calculs spécifiques|Dérivée", 6, "Calcul d'une dérivée", Fct_Derivee},
    {"Deriveeseconde", "Traitements|Calculs spécifiques|Dérivée seconde", 30, "Calcul d'une dérivée seconde",
     Fct_Deriveeseconde},
    {"Integrale1", "Traitements|Calculs spécifiques|Intégrale", 8, "Calcul d'une intégrale", Fct_Integrale},
    {"Lissage1", "Traitements|Calculs spécifiques|Lissage", 16, "Lissage d'une courbe", Fct_Lissage},
    {"Interpolation1", "Traitements|Calculs spécifiques|Interpolation", 40, "Interpolation d'une courbe",
     Fct_Interpolation},
    {"CalculDroite1", "Traitements|Calcul d'une Droite", 7, "Calcul d'une droite", Fct_CalculDroite},
    {"Statistique1", "Traitements|Calculs spécifiques|Statistiques", 10, "Statistique", Fct_Statistique},
    {"FrquenceCardiaque1", "Traitements|Calculs spécifiques|Fréquence cardiaque", 11,
     "Calcul de la fréquence cardiaque", Fct_Frequencecardiaque},
    {"DbitCyclerespiratoire1", "Traitements|Calculs spécifiques|Fréquence respiratoire", 13,
     "Calcul de la fréquence respiratoire", Fct_Debitcyclerespiratoire},
    {"DbitVolume1", "Traitements|Calculs spécifiques|Débit -> Volume", 12, "Calcul du volume",
     Fct_ConversionDebitenvolume},
    {"VolumeVolumedaircumul1", "Traitements|Calculs spécifiques|Volume d'air cumulé", 17,
     "Calcul du volume d'air cumulé", Fct_Volumedaircummule},
    {"O1", "Traitements|Calculs spécifiques|O2 cumulé", 18, "Calcul du cumul d'O2", Fct_O2cummule},
    {"O2VolumeVO2cumul1", "Traitements|Calculs spécifiques|VO2 cumulé", 19, "Calcul du VO2 cumulé",
     Fct_VO2cumule},
    {"VO2cumulconsomationdO21", "Traitements|Calculs spécifiques|Consommation moyenne d'O2", 25,
     "Calcul de la consommation moyenne d'O2 ", Fct_O2Consomme},
    {"CalculdeVoMax1", "Traitements|Calculs spécifiques|VO2 Max", 20, "Calcul du VO2Max", Fct_VO2Max},
    {"O2VolumeMasseIntensitrespiratoire1", "Traitements|Calculs spécifiques|Intensité respiratoire", 27,
     "Calcul de l'Intensité respiratoire", Fct_Intensiterespiratoire},
    {"Filtrage1", "Traitements|Filtrage", 26, "Filtrage d'une courbe", -1},
    {"Dtecteurdecrte1", "Traitements|Détecteur de crête", 21, "Detecteur de crête", Fct_DetecteurCrete},
};

class TraitementMenu : public PanneauFenetre {
protected:
    TMenuPrincipal& Menu() { return *fiche->MenuPrincipal(); }
    // The options with the keys of `cles` on (every other key off).
    static TOptionsMenu Options(const std::function<bool(int)>& cles, bool debug) {
        TOptionsMenu o;
        o.Cle = cles;
        o.TypeCarte = IC_KaltoQ7;
        o.Carte = true;
        o.Debug = debug;
        return o;
    }
    void TearDown() override {
        for (const TItem& i : kItems)
            if (TFicheBaseSkin* f = GestionFiche().Existante(i.Fenetre)) f->hide();
        PanneauFenetre::TearDown();
    }
};

TEST_F(TraitementMenu, ChaqueItemOuvreSaFenetre) {
    Menu().AppliqueOptions(Options([](int) { return true; }, true));
    for (const TItem& i : kItems) {
        QAction* a = Menu().ParChemin(i.Chemin);
        ASSERT_NE(a, nullptr) << i.Chemin;
        EXPECT_EQ(a, Menu().Action(i.Champ)) << i.Chemin;
        ASSERT_TRUE(a->isVisible()) << i.Chemin;
        ASSERT_TRUE(a->isEnabled()) << i.Chemin << " " << a->toolTip().toStdString();
        a->trigger();
        TFicheBaseSkin* f = GestionFiche().Existante(i.Fenetre);
        ASSERT_NE(f, nullptr) << i.Chemin;
        EXPECT_TRUE(f->isVisible()) << i.Chemin;
        EXPECT_FALSE(f->isModal()) << i.Chemin;
        EXPECT_EQ(f->windowTitle().toStdString(), i.Titre) << i.Chemin;
        // A second click shows the same window again (single instance).
        f->hide();
        a->trigger();
        EXPECT_EQ(GestionFiche().Existante(i.Fenetre), f) << i.Chemin;
        EXPECT_TRUE(f->isVisible()) << i.Chemin;
    }
    EXPECT_TRUE(Vus.empty());
}

TEST_F(TraitementMenu, ItemsCachesParLeursClesEtSousMenuVide) {
    // Each key hides its own item only.
    for (const TItem& cache : kItems) {
        if (cache.Cle < 0) continue;
        const int cle = cache.Cle;
        Menu().AppliqueOptions(Options([cle](int k) { return k != cle; }, true));
        for (const TItem& i : kItems)
            EXPECT_EQ(Menu().Action(i.Champ)->isVisible(), i.Cle != cle) << cache.Champ << " / " << i.Champ;
    }
    // "Filtrage" only in the debug mode.
    Menu().AppliqueOptions(Options([](int) { return true; }, false));
    EXPECT_FALSE(Menu().Action("Filtrage1")->isVisible());
    EXPECT_TRUE(Menu().Action("Dtecteurdecrte1")->isVisible());

    // Every processing key off: no processing item is left, and the submenu goes once its last item
    // (the step exercise, which has no key) is hidden as well.
    std::set<int> cles;
    for (const TItem& i : kItems)
        cles.insert(i.Cle);
    Menu().AppliqueOptions(Options([&cles](int k) { return cles.count(k) == 0; }, false));
    for (const TItem& i : kItems)
        EXPECT_FALSE(Menu().Action(i.Champ)->isVisible()) << i.Champ;
    QMenu* calculs = Menu().Menu("&Traitements|Calculs spécifiques");
    ASSERT_NE(calculs, nullptr);
    std::vector<std::string> restants;
    for (QAction* a : calculs->actions())
        if (!a->isSeparator() && a->isVisible()) restants.push_back(a->text().toStdString());
    // What is left are items of other windows, which have keys of their own.
    for (const std::string& r : restants)
        EXPECT_TRUE(r == "Calcul de puissance exercice Step" || r == "Vecteurs" ||
                    r == "Analyse de Fourier" || r == "FFT 3D" || r == "Synthèse harmonique" ||
                    r == "Equations différentielles" || r == "Concentration déduite")
            << r;
    for (QAction* a : calculs->actions())
        a->setVisible(false);
    Menu().MAJVisibiliteSousMenus();
    EXPECT_FALSE(calculs->menuAction()->isVisible());
    // A hidden item is not reachable by the script hook's path either: clicking it opens nothing.
    QAction* derivee = Menu().ParChemin("Traitements|Calculs spécifiques|Dérivée");
    ASSERT_NE(derivee, nullptr);
    derivee->trigger();
    const TFicheBaseSkin* f = GestionFiche().Existante(6);
    EXPECT_TRUE(f == nullptr || !f->isVisible());
}

} // namespace
