// Open and save dialogs of the windows: the program's own file dialog with a title and a filter,
// or an answerer installed by tests and by the script hook, so that no dialog waits for a click.
#pragma once

#include <functional>
#include <string>

class QWidget;

struct TDemandeFichier {
    bool Ouvrir = true;
    std::string Titre;
    std::string Dossier;
    // "description|patterns|description|patterns..."
    std::string Filtre;
};

class TDialogueFichier {
public:
    // The answerer gets the request and gives the chosen file name (empty: cancelled).
    using TRepondeur = std::function<std::string(const TDemandeFichier&)>;

    // The chosen file name, or empty when the user cancels.
    static std::string Demande(QWidget* parent, const TDemandeFichier& demande);
    // Replaces the dialogs by an answerer; an empty one restores them.
    static void InstalleRepondeur(TRepondeur repondeur);
    // The answerer installed (empty: the dialogs).
    static TRepondeur RepondeurInstalle();
};
