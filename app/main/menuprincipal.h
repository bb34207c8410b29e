// The main menu: one table lists every item in its menu and order. An item runs its registered
// action, else opens its registry window or its work-plan window; an item whose window this edition
// does not have is hidden, and any other item without an action is shown disabled with the hint
// "Pas encore disponible dans cette version"; the click and shortcut of either do nothing.
// A window issue enables an item by registering its window class or its action.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMainWindow;
class TConfiguration_Fonction_Reseau;

struct TElementMenu {
    const char* Champ;   // the item's field name, its key in this table
    const char* Menu;    // its menu, submenu levels separated by "|"
    const char* Titre;   // caption (French; translated when shown)
    int Fenetre = -1;    // registry window number opened by the item, or -1
    bool Modal = false;  // that window is shown modally
    int Cle = -1;        // configuration key showing the item, or -1
    int FenetrePlan = -1; // work-plan window kind shown by the item, or -1
};

// Options that decide which items the user sees (taken from the configuration by the main window).
struct TOptionsMenu {
    std::function<bool(int)> Cle; // a key's Boolean value
    int32_t TypeCarte = 0;
    bool Carte = false, Debug = false, Expert = false;
    bool Chim = false, Scope = false, Spec = false, Gkordavi = false;
    bool ExecuterCorvalin = false, ExporterCorvalin = false, PasChoixMosaique = false;
    bool CaptureVideo = false, ModuleLogique = false;
    // Builds them from the shared configuration layer.
    static TOptionsMenu Depuis(TConfiguration_Fonction_Reseau& r, int32_t typeCarte, bool debug, bool expert);
};

class TMenuPrincipal : public QObject {
    Q_OBJECT
public:
    static constexpr const char* IndisponibleTexte = "Pas encore disponible dans cette version";

    static const std::vector<TElementMenu>& Table();
    static const TElementMenu* Element(const std::string& champ);

    // An action for an item, from any folder of the program (an empty one removes it).
    static void EnregistreAction(const std::string& champ, std::function<void()> action);
    static bool ActionEnregistree(const std::string& champ);

    // Builds every menu of the table in the window's menu bar.
    explicit TMenuPrincipal(QMainWindow& fenetre);
    ~TMenuPrincipal() override;

    // An action of this window for an item (held by this menu, before the registered ones).
    void DefinitAction(const std::string& champ, std::function<void()> action);
    // Runs an item's handler (what its click does); an action error propagates.
    void TraiterAction(const std::string& champ);

    QAction* Action(const std::string& champ) const;
    // A menu by its path ("&Traitements|Calculs spécifiques").
    QMenu* Menu(const std::string& chemin) const;
    // An item by its captions from the menu bar, "&" and outer blanks ignored
    // ("Outils|Copie Graphique"); nullptr when there is none.
    QAction* ParChemin(const std::string& chemin) const;

    // An item can run (an action, a registered window class or work-plan kind).
    bool Disponible(const TElementMenu& e) const;
    // Enables the items that became available, disables with the hint those that are not (and hides
    // those whose window is missing).
    void MAJDisponibilite();
    // Shows and hides the items by the options.
    void AppliqueOptions(const TOptionsMenu& o);
    // A submenu is visible when one of its items is.
    void MAJVisibiliteSousMenu(QMenu* sousMenu);
    void MAJVisibiliteSousMenus();

    // Opens registry window n (modally or not); false when its class is not part of the program.
    static bool OuvreFenetre(int n, bool modal);
    // Shows the work-plan window of a kind (set by the main window).
    std::function<void(int)> MontreFenetrePlan;
    // Runs a click's handler, reporting its error (the main window's handler).
    std::function<void(const std::function<void()>&)> Executeur;
    // The external functions' names (one a line) and the opening of function k, for the submenu
    // "Fonction Externe" (set where the program starts).
    static inline std::function<std::string()> ListeFonctionsExternes;
    static inline std::function<void(int)> OuvreFonctionExterne;

private:
    // Fills "Fonction Externe" with the functions; false when there is none.
    bool RemplitMenuExterne();

    QMainWindow& FFenetre;
    std::map<std::string, QAction*> FActions;
    std::map<std::string, QMenu*> FMenus;
    std::map<std::string, std::function<void()>> FActionsLocales;
    std::map<std::string, bool> FIndisponibles;
    // Items hidden because their window is not part of this edition, and the visibility the options
    // want for each item they decide.
    std::map<std::string, bool> FAbsentes;
    std::map<std::string, bool> FVisibilitesVoulues;
    bool VisibiliteVoulue(const std::string& champ) const;
};
