// The main menu: every item in its menu, order and caption on the real main window; items enabled
// by a registered window or action, the others disabled with their hint and inert; the options
// showing and hiding items; the window items and the work plan's "Fenêtres" items.
#include "app/main/fichebaseskin.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "core/program/cartes.h"
#include "tests/app/panneau_environnement.h"

#include <QMainWindow>
#include <QMenu>
#include <QShortcutEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Captions of every menu in order, as the user reads them (the recent files close "&Fichier").
const std::vector<std::pair<std::string, std::vector<std::string>>> kMenus = {
    {"&Fichier",
     {"Nouveau", "&Ouvrir...", "Enregistrer...", "Enregistrer &sous...", "Imprimer", "Importation Réseau",
      "Importation", "Exportation", "Export Pirox", "&Quitter", "Fichiers récents"}},
    {"&Traitements",
     {"Feuille de Calculs", "Tableur", "Modélisation", "Détecteur de crête", "Filtrage", "Calculs spécifiques",
      "Etude des nerfs", "Rotation libre du moteur", "Selection des signaux ", "Etude de la porte NAND",
      "Calcul d'une Droite", "Fonction Externe", "Cinétique spectrale", "Spectrographie"}},
    {"&Traitements|Calculs spécifiques",
     {"Vecteurs", "Lissage", "Analyse de Fourier", "FFT 3D", "Synthèse harmonique", "Statistiques", "Dérivée",
      "Dérivée seconde", "Intégrale", "Fréquence cardiaque", "Débit -> Volume", "Fréquence respiratoire",
      "Volume d'air cumulé", "O2 cumulé", "VO2 cumulé", "Consommation moyenne d'O2", "VO2 Max",
      "Intensité respiratoire", "Calcul de puissance exercice Step", "Equations différentielles", "Interpolation",
      "Concentration déduite"}},
    {"&Traitements|Selection des signaux ", {"Rotation du moteur", "Etude de la bascule", "Etude du transistor"}},
    {"&Edition", {"Feuille de notes", "Analyse de séquences vidéos", "Marqueurs d'acquisition", "Capteurs utilisateurs"}},
    {"&Outils", {"Mesures Automatiques", "Copie Graphique", "Options", "Chronomètre", "Tableau de bord"}},
    {"E&xécuter",
     {"Acquisition des entrées", "Emission sortie analogique", "Calculs", "Logique", "Timer", "Executer Corvalin",
      "Exporter vers Corvalin", "Mode fréquencemètre", "Acquisition TRMS", "Watt / Joule", "Capture vidéo"}},
    {"Fenêtres",
     {"Afficheurs", "Nouvelle fenêtre", "Mosaïque Auto", "Mosaïque", "Animation du moteur",
      "Capture vidéo synchronisée"}},
    {"Aide", {"Aide de Pirox", "A propos de ..."}},
};

// Window numbers of the items, from the table of the menu.
const std::map<std::string, std::pair<int, bool>> kFenetres = {
    {"Modlisation1", {22, false}},   {"Dtecteurdecrte1", {21, false}},
    {"Filtrage1", {26, false}},      {"Vecteurs2", {31, false}},
    {"Lissage1", {16, false}},       {"FFT1", {32, false}},
    {"FFT3D1", {43, false}},         {"Statistique1", {10, false}},
    {"Derivee1", {6, false}},        {"Deriveeseconde", {30, false}},
    {"Integrale1", {8, false}},      {"FrquenceCardiaque1", {11, false}},
    {"DbitVolume1", {12, false}},    {"DbitCyclerespiratoire1", {13, false}},
    {"VolumeVolumedaircumul1", {17, false}}, {"O1", {18, false}},
    {"O2VolumeVO2cumul1", {19, false}}, {"VO2cumulconsomationdO21", {25, false}},
    {"CalculdeVoMax1", {20, false}}, {"O2VolumeMasseIntensitrespiratoire1", {27, false}},
    {"EquaDiff", {38, false}},       {"Interpolation1", {40, false}},
    {"ConcentrationDeduite", {47, false}}, {"Rotationlibredumoteur1", {28, true}},
    {"CalculDroite1", {7, false}},   {"CintiqueSpectrale1", {44, false}},
    {"MenuSpectrographie", {46, true}}, {"Feuilledenotes1", {4, false}},
    {"AVI1", {15, false}},           {"Marqueurdaquisition1", {9, true}},
    {"CapteursUtilisateurs1", {0, true}}, {"Chronomtre1", {14, false}},
    {"Testlogique1", {23, false}},   {"timer1", {24, false}},
    {"ChoixMosaique", {1, true}},    {"Animationdumoteur1", {29, false}},
};

// Separators are skipped, so grouping inside a menu can change without failing the caption checks.
// A submenu counts through the text of its own action, which is why "Calculs spécifiques" is in
// kMenus both as a caption and as a path.
std::vector<std::string> Titres(QMenu* m) {
    std::vector<std::string> r;
    for (QAction* a : m->actions())
        if (!a->isSeparator()) r.push_back(a->text().toStdString());
    return r;
}

// A window of the registry that records how it was shown.
class TFicheEssai : public TFicheBaseSkin {
public:
    // Shared by the instances because the registry creates them and the test only sees their
    // effects. The pairs have the shape of the kFenetres values, window number then modal, so a
    // record compares directly with the table.
    static inline std::vector<std::pair<int, bool>> Ouvertes;
    explicit TFicheEssai(int n) : N(n) {}
    int N;

protected:
    // Modality is read at the moment of showing, since it tells how the menu opened the window.
    // The zero timer fires once the modal loop runs; without it the click that opened the window
    // would wait for a user.
    void showEvent(QShowEvent* e) override {
        TFicheBaseSkin::showEvent(e);
        Ouvertes.emplace_back(N, isModal());
        // A modal window closes at once, as the user would.
        if (isModal()) QTimer::singleShot(0, this, [this] { reject(); });
    }
};

class MenuPrincipal : public PanneauFenetre {
protected:
    // Cleared after the base set-up, so that messages raised while the main window is built do not
    // count in the checks that Vus is empty.
    void SetUp() override {
        PanneauFenetre::SetUp();
        Vus.clear();
    }
    TMenuPrincipal& Menu() { return *fiche->MenuPrincipal(); }
    QAction* Item(const char* champ) { return Menu().Action(champ); }
};

// Compares the real menu bar with kMenus, then the table with the menu in the other direction, so
// an item missing from either side shows up.
TEST_F(MenuPrincipal, EveryItemInItsMenuOrderAndCaption) {
    std::vector<std::string> barre;
    for (QAction* a : fiche->menuBar()->actions()) barre.push_back(a->text().toStdString());
    EXPECT_EQ(barre, (std::vector<std::string>{"&Fichier", "&Traitements", "&Edition", "&Outils", "E&xécuter",
                                               "Fenêtres", "Aide"}));
    // Counts the captions of kMenus to check the size of the table: 78 captions, less the two
    // submenus and the recent files, leave 75 elements.
    size_t items = 0;
    for (const auto& [chemin, titres] : kMenus) {
        QMenu* m = Menu().Menu(chemin);
        // Stops the test here, because Titres would dereference the null menu.
        ASSERT_NE(m, nullptr) << chemin;
        EXPECT_EQ(Titres(m), titres) << chemin;
        items += titres.size();
    }
    // The table holds every item once (the two submenus and the recent files are not in it).
    EXPECT_EQ(TMenuPrincipal::Table().size(), items - 3);
    // Champ is the key by which an item is fetched, so it has to be unique; insert returns false
    // in second at a duplicate.
    std::set<std::string> champs;
    for (const TElementMenu& e : TMenuPrincipal::Table()) {
        EXPECT_TRUE(champs.insert(e.Champ).second) << e.Champ;
        ASSERT_NE(Item(e.Champ), nullptr) << e.Champ;
    }
    // The items the window runs itself, and the acquisition's, are the table's own.
    EXPECT_EQ(controle->ActionAcquisitionEntrees, Item("AcquisitionEntre1"));
    EXPECT_EQ(controle->WattJoule1, Item("WattJoule1"));
    EXPECT_EQ(Item("AcquisitionEntre1")->shortcut(), QKeySequence(Qt::Key_F9));
    // ParChemin takes the captions without their "&", whereas Menu is asked with it ("&Outils").
    // An unknown caption gives null rather than the nearest menu.
    EXPECT_EQ(Menu().ParChemin("Outils|Copie Graphique"), Item("CopieGraphique1"));
    EXPECT_EQ(Menu().ParChemin("Traitements|Calculs spécifiques|Dérivée seconde"), Item("Deriveeseconde"));
    EXPECT_EQ(Menu().ParChemin("Outils|Inconnu"), nullptr);
}

// Takes each window item through two states: class absent from the registry, then registered with
// TFicheEssai. Windows already registered by the program only have their number and modality
// checked against the table.
TEST_F(MenuPrincipal, WindowItemsOpenTheirRegistryEntryWhenRegistered) {
    for (const auto& [champ, fenetre] : kFenetres) {
        const TElementMenu* e = TMenuPrincipal::Element(champ);
        ASSERT_NE(e, nullptr) << champ;
        EXPECT_EQ(e->Fenetre, fenetre.first) << champ;
        EXPECT_EQ(e->Modal, fenetre.second) << champ;
    }
    // Every item shown, so that each can be clicked.
    TOptionsMenu tout;
    tout.Cle = [](int) { return true; };
    // The card kind matters: IC_KaltoQ7 would hide "Testlogique1" and IC_KaltoZELK would hide
    // "CapteursUtilisateurs1", as EditionFlagsAndCardKinds shows, and neither could then be tested
    // here.
    tout.TypeCarte = IC_KaltoPCI;
    tout.Carte = tout.Debug = tout.Expert = tout.Spec = tout.Gkordavi = tout.CaptureVideo = tout.ModuleLogique = true;
    // Remembers the numbers registered by this test, and only those, so that the end can withdraw
    // them without touching the program's own classes.
    std::vector<int> ajoutees;
    for (const auto& [champ, fenetre] : kFenetres) {
        const int n = fenetre.first;
        if (TGestionFiche::ClasseEnregistree(n)) continue;
        QAction* a = Item(champ.c_str());
        // Applied with everything allowed, so that an item still hidden afterwards can only be
        // hidden for want of its window.
        Menu().AppliqueOptions(tout);
        // Not part of the program: hidden, not greyed; a click does nothing.
        EXPECT_FALSE(a->isVisible()) << champ;
        EXPECT_FALSE(a->isEnabled()) << champ;
        TFicheEssai::Ouvertes.clear();
        // Both ways in are tried, the action itself and the direct call by name, since the second
        // does not go through the enabled state of the QAction. Neither may create the window.
        a->trigger();
        Menu().TraiterAction(champ);
        EXPECT_EQ(GestionFiche().Existante(n), nullptr) << champ;
        // The lambda copies n, because it stays in the registry after this turn of the loop has
        // ended.
        TGestionFiche::EnregistreClasse(n, [n] { return new TFicheEssai(n); });
        ajoutees.push_back(n);
        // Registering a class does not touch the menu by itself; this call makes it look at the
        // registry again. It must also bring the item back into view, as the options are not
        // applied again before the visibility check.
        Menu().MAJDisponibilite();
        // Registration does not enable this item, so the click checks are skipped. Its number is
        // already in ajoutees and is withdrawn with the others.
        if (champ == "MenuSpectrographie") {
            // Always disabled.
            Menu().AppliqueOptions(tout);
            EXPECT_FALSE(a->isEnabled());
            continue;
        }
        ASSERT_TRUE(a->isEnabled()) << champ;
        EXPECT_TRUE(a->isVisible()) << champ;
        EXPECT_NE(a->toolTip(), "Pas encore disponible dans cette version") << champ;
        a->trigger();
        // Ouvertes was emptied before the clicks on the unregistered item, so exactly one entry
        // proves both that those showed nothing and that this click showed the window once.
        ASSERT_EQ(TFicheEssai::Ouvertes.size(), 1u) << champ;
        // Checks number and modality together: for "Integrale1", {8, false} means that window 8
        // was shown without blocking the others.
        EXPECT_EQ(TFicheEssai::Ouvertes[0], fenetre) << champ;
        ASSERT_NE(GestionFiche().Existante(n), nullptr) << champ;
        // The window still exists in the registry after the click; hiding it keeps a modeless one
        // from staying on screen during the next items.
        GestionFiche().Existante(n)->hide();
    }
    // The windows are dropped first and their classes withdrawn next, an empty function standing
    // for no class. The registry is static: classes left in it would make later tests in the same
    // process see these windows as part of the program.
    GestionFiche().Init();
    for (int n : ajoutees) TGestionFiche::EnregistreClasse(n, {});
}

// Hidden and disabled are tested separately, each with a click and a shortcut, against one counter
// that only the first, allowed shortcut may raise.
TEST_F(MenuPrincipal, DisabledAndHiddenItemsIgnoreTriggerAndShortcut) {
    int appels = 0;
    // The registration is static and its lambda refers to the local counter, so it has to be
    // withdrawn before the test returns. Keep the checks in between as EXPECT: a failed ASSERT
    // would leave early and skip that.
    TMenuPrincipal::EnregistreAction("MesureAuto1", [&] { ++appels; });
    Menu().MAJDisponibilite();
    QAction* a = Item("MesureAuto1");
    // Visibility is forced because the options in force may have hidden the item; only the state
    // set by hand should decide the outcome.
    a->setVisible(true);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Sends the shortcut event straight to the action, past Qt's shortcut map. That map needs an
    // active window and filters out unavailable actions, so going round it shows that the item
    // itself refuses.
    auto raccourci = [&] {
        QShortcutEvent e(a->shortcut(), 0);
        QApplication::sendEvent(a, &e);
    };
    raccourci();
    EXPECT_EQ(appels, 1);
    a->setVisible(false);
    a->trigger();
    raccourci();
    EXPECT_EQ(appels, 1);
    a->setVisible(true);
    a->setEnabled(false);
    a->trigger();
    raccourci();
    // Still 1: one shortcut while available, then a click and a shortcut while hidden, and the
    // same pair while disabled, four attempts that add nothing.
    EXPECT_EQ(appels, 1);
    // An empty function withdraws the action, and the refresh then leaves the item disabled
    // because nothing is behind it any more.
    TMenuPrincipal::EnregistreAction("MesureAuto1", {});
    Menu().MAJDisponibilite();
    EXPECT_FALSE(a->isEnabled());
    // Items never built: disabled, and nothing raised when reached anyway.
    for (const char* c : {"EmissionSortieAnalogique1", "CalculdepuissanceexerciceStep1"}) {
        EXPECT_FALSE(Item(c)->isEnabled()) << c;
        EXPECT_NO_THROW(Item(c)->trigger()) << c;
        EXPECT_NO_THROW(Menu().TraiterAction(c)) << c;
    }
    // Covers the whole test: neither the refused clicks nor the items without an action may have
    // shown a message.
    EXPECT_TRUE(Vus.empty());
}

// Items on a plain window: the rules of the options, without the program around them.
class MenuOptions : public ::testing::Test {
protected:
    // The application has to exist before the first widget, as Qt requires.
    void SetUp() override {
        AssureApplication();
        fenetre = std::make_unique<QMainWindow>();
        menu = new TMenuPrincipal(*fenetre);
        // Every window of the table exists here: only the options decide what is shown.
        for (const TElementMenu& e : TMenuPrincipal::Table())
            if (e.Fenetre >= 0 || e.FenetrePlan >= 0) menu->DefinitAction(e.Champ, [] {});
        // Takes account of the actions just defined. Without it, items lacking a window would stay
        // hidden whatever the options say, and the visibility checks would measure the wrong
        // thing.
        menu->MAJDisponibilite();
    }
    // Starting point of the option tests: a card is present and only the listed keys are granted.
    // The set is copied into the lambda, so the caller can pass a temporary.
    TOptionsMenu Options(std::set<int> cles) {
        TOptionsMenu o;
        o.Cle = [cles](int k) { return cles.count(k) > 0; };
        o.Carte = true;
        return o;
    }
    // Reads the flag of the action, not what is on screen, so the window never needs to be shown.
    bool Visible(const char* champ) { return menu->Action(champ)->isVisible(); }
    std::unique_ptr<QMainWindow> fenetre;
    TMenuPrincipal* menu = nullptr;
};

TEST_F(MenuOptions, EachKeyTogglesItsItem) {
    const std::vector<std::pair<const char*, int>> cles = {
        {"FrquenceCardiaque1", Fct_Frequencecardiaque}, {"Lissage1", Fct_Lissage},
        {"Interpolation1", Fct_Interpolation},          {"FFT3D1", Fct_FFT3D},
        {"FFT1", Fct_FFT},                              {"Synthese1", Fct_Synthese},
        {"EquaDiff", Fct_Equationdifferentiel},         {"Marqueurdaquisition1", Fct_MarqueurAcquisition},
        {"Derivee1", Fct_Derivee},                      {"ConcentrationDeduite", Fct_ConcentrationDeduite},
        {"CalculDroite1", Fct_CalculDroite},            {"Dtecteurdecrte1", Fct_DetecteurCrete},
        {"Integrale1", Fct_Integrale},                  {"Statistique1", Fct_Statistique},
        {"DbitVolume1", Fct_ConversionDebitenvolume},   {"DbitCyclerespiratoire1", Fct_Debitcyclerespiratoire},
        {"Chronomtre1", Fct_Chronometre},               {"Calcul1", Fct_Feuilledecalcul},
        {"Impulsionnerveuse1", Fct_Etudedesnerf},       {"VolumeVolumedaircumul1", Fct_Volumedaircummule},
        {"O1", Fct_O2cummule},                          {"VO2cumulconsomationdO21", Fct_O2Consomme},
        {"O2VolumeVO2cumul1", Fct_VO2cumule},           {"CalculdeVoMax1", Fct_VO2Max},
        {"O2VolumeMasseIntensitrespiratoire1", Fct_Intensiterespiratoire},
        {"Modlisation1", Fct_Modelisation},             {"AVI1", Fct_AVI},
        {"Import1", Fct_Importation},                   {"Export1", Fct_Exportation},
        {"Tableur1", Fct_Tableur},                      {"Afficheurs1", Fct_Afficheurs},
        {"Deriveeseconde", Fct_Deriveeseconde},         {"Vecteurs2", Fct_Vecteurs},
        {"MesureAuto1", Fct_MesureAutomatique}};
    // Each key is granted alone, then withdrawn. The first half shows that the item depends on no
    // other key, the second that it is not simply visible by default.
    for (const auto& [champ, cle] : cles) {
        menu->AppliqueOptions(Options({cle}));
        EXPECT_TRUE(Visible(champ)) << champ;
        menu->AppliqueOptions(Options({}));
        EXPECT_FALSE(Visible(champ)) << champ;
    }
    // "Calculs" follows "Feuille de Calculs"; "Etude des nerfs" waits for the nerve sensor.
    menu->AppliqueOptions(Options({Fct_Feuilledecalcul, Fct_Etudedesnerf}));
    EXPECT_TRUE(Visible("ExecuterCalcul1"));
    // Visible and enabled are separate here: the key shows the item, yet it stays greyed.
    EXPECT_FALSE(menu->Action("Impulsionnerveuse1")->isEnabled());
    menu->AppliqueOptions(Options({}));
    EXPECT_FALSE(Visible("ExecuterCalcul1"));
}

TEST_F(MenuOptions, DebugHiddenItemsAndEmptySubmenus) {
    TOptionsMenu o = Options({Fct_Lissage});
    menu->AppliqueOptions(o);
    EXPECT_FALSE(Visible("Filtrage1"));
    EXPECT_FALSE(Visible("ImportationRseau1"));
    EXPECT_FALSE(Visible("MenuExterne"));
    // "Lissage", the one key granted, sits in this submenu, and one visible item is enough to keep
    // the submenu.
    EXPECT_TRUE(menu->Menu("&Traitements|Calculs spécifiques")->menuAction()->isVisible());
    o.Debug = true;
    menu->AppliqueOptions(o);
    // Debug brings back "Filtrage1" alone; the two checks that follow show that the other two
    // items stay hidden with or without it.
    EXPECT_TRUE(Visible("Filtrage1"));
    EXPECT_FALSE(Visible("ImportationRseau1"));
    EXPECT_FALSE(Visible("MenuExterne"));
    // Every item of "Calculs spécifiques" hidden: the submenu too ("Calcul de puissance exercice
    // Step" has no key; it is hidden by hand here as the configuration would hide every other one).
    menu->AppliqueOptions(Options({}));
    menu->Action("CalculdepuissanceexerciceStep1")->setVisible(false);
    // Hiding an action by hand does not update the submenu that holds it, so the recalculation is
    // asked for explicitly.
    menu->MAJVisibiliteSousMenus();
    EXPECT_FALSE(menu->Menu("&Traitements|Calculs spécifiques")->menuAction()->isVisible());
    // "&Edition" keeps "Feuille de notes" whatever the keys.
    EXPECT_TRUE(menu->Menu("&Edition")->menuAction()->isVisible());
    // A submenu whose items are all hidden, another shown again when one is.
    QMenu* outils = menu->Menu("&Outils");
    for (QAction* a : outils->actions()) a->setVisible(false);
    // Works on the given menu only, unlike MAJVisibiliteSousMenus. A top-level menu such as
    // "&Outils" follows the same rule as a submenu: gone with its last visible item, back with the
    // first one.
    menu->MAJVisibiliteSousMenu(outils);
    EXPECT_FALSE(outils->menuAction()->isVisible());
    menu->Action("Options1")->setVisible(true);
    menu->MAJVisibiliteSousMenu(outils);
    EXPECT_TRUE(outils->menuAction()->isVisible());
}

// Table of option sets. A case lists only the items it is about; an item in neither list is simply
// not checked.
TEST_F(MenuOptions, EditionFlagsAndCardKinds) {
    struct Cas {
        const char* nom;
        std::function<void(TOptionsMenu&)> regle;
        std::vector<const char*> visibles;
        std::vector<const char*> caches;
    };
    // Each rule changes one fresh Options({}), with a card and no key, so a case shows the effect
    // of its own settings. The user sensors need both the key and a suitable card kind; the logic
    // item needs the module and a suitable kind.
    const std::vector<Cas> cas = {
        {"sans carte", [](TOptionsMenu& o) { o.Carte = false; }, {},
         {"Modefrquencemtre1", "AcquisitionTRMS1", "WattJoule1"}},
        {"capteurs utilisateurs Q7", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoQ7; o.Cle = [](int k) { return k == Fct_CapteurUser_Menu; }; },
         {"CapteursUtilisateurs1"}, {}},
        {"capteurs utilisateurs ZELK", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoZELK; o.Cle = [](int k) { return k == Fct_CapteurUser_Menu; }; },
         {}, {"CapteursUtilisateurs1"}},
        {"capteurs utilisateurs sans clé", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoPCI; }, {}, {"CapteursUtilisateurs1"}},
        {"logique PCI", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoPCI; o.ModuleLogique = true; }, {"Testlogique1"}, {}},
        {"logique ZELK", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoZELK; o.ModuleLogique = true; }, {"Testlogique1"}, {}},
        {"logique Q7", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoQ7; o.ModuleLogique = true; }, {}, {"Testlogique1"}},
        {"logique sans module", [](TOptionsMenu& o) { o.TypeCarte = IC_KaltoRX4; }, {}, {"Testlogique1"}},
        {"chimie", [](TOptionsMenu& o) { o.Chim = true; }, {"ExportPirox1"}, {"CintiqueSpectrale1", "MenuSpectrographie"}},
        {"oscilloscope", [](TOptionsMenu& o) { o.Scope = true; }, {"ExportPirox1"}, {}},
        {"spectrométrie", [](TOptionsMenu& o) { o.Spec = true; },
         {"ExportPirox1", "CintiqueSpectrale1", "MenuSpectrographie"}, {}},
        {"professionnelle", [](TOptionsMenu&) {}, {"Feuilledenotes1", "ChoixMosaique"},
         {"ExportPirox1", "timer1", "ExecuterCorvalin", "ExporterVersCorvalin", "CapturevideoLogiciel",
          "CaptureVideo1", "Rotationlibredumoteur1", "Animationdumoteur1", "EtudedelaporteNAND1"}},
        {"capture vidéo", [](TOptionsMenu& o) { o.CaptureVideo = true; }, {"CapturevideoLogiciel", "CaptureVideo1"}, {}},
        {"expert", [](TOptionsMenu& o) { o.Expert = true; }, {"timer1"}, {}},
        {"compagnon", [](TOptionsMenu& o) { o.ExecuterCorvalin = o.ExporterCorvalin = true; },
         {"ExecuterCorvalin", "ExporterVersCorvalin"}, {}},
        {"sans choix de mosaïque", [](TOptionsMenu& o) { o.PasChoixMosaique = true; }, {}, {"ChoixMosaique"}},
        {"moteur pas à pas", [](TOptionsMenu& o) { o.Gkordavi = true; },
         {"Rotationlibredumoteur1", "Animationdumoteur1", "EtudedelaporteNAND1", "Rotationdumoteur1"}, {}},
    };
    for (const Cas& c : cas) {
        // Rebuilt for each case, so that no setting carries over from the one before.
        TOptionsMenu o = Options({});
        c.regle(o);
        menu->AppliqueOptions(o);
        for (const char* v : c.visibles) EXPECT_TRUE(Visible(v)) << c.nom << " " << v;
        for (const char* h : c.caches) EXPECT_FALSE(Visible(h)) << c.nom << " " << h;
        // Checked in every case, not just the motor one: the submenu disappears only if its three
        // items are all hidden, so this also catches one of them becoming visible without
        // Gkordavi.
        EXPECT_EQ(menu->Menu("&Traitements|Selection des signaux ")->menuAction()->isVisible(), o.Gkordavi) << c.nom;
        // Always disabled.
        EXPECT_FALSE(menu->Action("MenuSpectrographie")->isEnabled()) << c.nom;
    }
}

TEST_F(MenuPrincipal, NewWindowAndAutomaticTilingOfTheWorkPlan) {
    // Has to come first: the items for a new window and for tiling act on the work plan this call
    // creates.
    fiche->CreationPlanDeTravail();
    // The work plan tiles the background of a shown window.
    fiche->resize(1000, 700);
    fiche->show();
    // Lets the pending show and resize events through, so that the background has its real size
    // before anything is tiled on it.
    QCoreApplication::processEvents();
    TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
    ASSERT_NE(plan, nullptr);
    // The starting number is measured, since the plan may already hold graphs; only the increase
    // by one matters.
    const int avant = plan->NombreFicheGraphiqueVisible();
    ASSERT_TRUE(Item("NouvelleFenetre1")->isEnabled());
    Item("NouvelleFenetre1")->trigger();
    EXPECT_EQ(plan->NombreFicheGraphiqueVisible(), avant + 1);
    ASSERT_TRUE(Item("Mosaique1")->isEnabled());
    Item("Mosaique1")->trigger();
    // Tiled: the visible graphs share the background without overlapping.
    std::vector<QRect> zones;
    for (int i = 0; i < plan->NombreFicheVisible(); ++i) zones.push_back(plan->FicheVisible(i)->geometry());
    // Also shows that the visible windows are all graphs, as the total equals the graph count
    // after the addition.
    ASSERT_EQ(zones.size(), static_cast<size_t>(avant + 1));
    // Takes each pair once. Shrinking both rectangles by 3 pixels a side tolerates shared borders:
    // an overlap of 6 pixels passes, one of 7 fails.
    for (size_t i = 0; i < zones.size(); ++i)
        for (size_t j = i + 1; j < zones.size(); ++j)
            EXPECT_FALSE(zones[i].adjusted(3, 3, -3, -3).intersects(zones[j].adjusted(3, 3, -3, -3))) << i << " " << j;
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

} // namespace

namespace {
// The automatic tiling asked by the work plan does nothing while a document is read or a tiling
// runs; otherwise it tiles the windows.
TEST_F(MenuPrincipal, AutomaticTilingWaitsForTheReadAndTheTilingUnderWay) {
    fiche->CreationPlanDeTravail();
    fiche->resize(1000, 700);
    fiche->show();
    QCoreApplication::processEvents();
    TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
    ASSERT_NE(plan, nullptr);
    // Takes the geometry of every visible window in the plan's order, so that two snapshots
    // compare position by position.
    auto Zones = [&] {
        std::vector<QRect> z;
        for (int i = 0; i < plan->NombreFicheVisible(); ++i) z.push_back(plan->FicheVisible(i)->geometry());
        return z;
    };
    // A second graph, placed by hand over the first: the plan would tile.
    Item("NouvelleFenetre1")->trigger();
    // At least two windows are needed: the last check reads the first two zones, and a single
    // window could not show an overlap.
    ASSERT_GE(plan->NombreFicheVisible(), 2);
    // All windows are given the same rectangle, so they overlap entirely. Any tiling must move
    // them, and a skipped tiling cannot be mistaken for one that ran.
    for (int i = 0; i < plan->NombreFicheVisible(); ++i) plan->FicheVisible(i)->setGeometry(10, 10, 300, 200);
    // Read back rather than assumed, so the comparison uses the geometry the windows really took.
    const std::vector<QRect> avant = Zones();
    // The three combinations in which at least one flag blocks; the fourth, with neither set, is
    // run after the loop.
    const struct {
        bool lecture, mosaique;
    } cas[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cas) {
        // The flags are set directly, which isolates the guard from any real reading or tiling.
        fiche->fLectureEnCours = c.lecture;
        fiche->fMosaiqueEnCours = c.mosaique;
        fiche->LanceMosaiqueAuto();
        EXPECT_EQ(Zones(), avant) << c.lecture << c.mosaique;
    }
    // The last case leaves both flags set; without this reset the call below would be held back as
    // well.
    fiche->fLectureEnCours = false;
    fiche->fMosaiqueEnCours = false;
    fiche->LanceMosaiqueAuto();
    // The flag must be down again once the tiling is done, otherwise every later automatic tiling
    // would be refused.
    EXPECT_FALSE(fiche->fMosaiqueEnCours);
    const std::vector<QRect> apres = Zones();
    ASSERT_EQ(apres.size(), avant.size());
    // Any change of geometry would satisfy this check; the next one adds that the first two
    // windows no longer cover each other, with the same 3 pixel margin.
    EXPECT_NE(apres, avant);
    EXPECT_FALSE(apres[0].adjusted(3, 3, -3, -3).intersects(apres[1].adjusted(3, 3, -3, -3)));
}
} // namespace
