// Windows dressed in the current skin (a Qt style sheet read from the skin folder) and skinned
// combo boxes translated.
#pragma once

#include "core/program/dossiers/fichierskin.h"

#include <QString>

#include <cstdint>
#include <string>

class QComboBox;
class QWidget;

// Every item of the combo box replaced by its translation.
void TraduireItemsComboBox(QComboBox& liste);

// The style sheet of the skin to load (when none can be read: the default look, checked buttons
// marked).
QString FeuilleSkin(const TContexteSkin& contexte);

// The skin's style sheet with what every skin needs added (the look of checked buttons).
QString FeuilleComplete(const QString& feuille);

// The three sheets of a skin file "N.bsf": the windows', then the dialogs' and the tool windows',
// read from the same name with its last three characters replaced by "dia" and "too", each over
// the windows' sheet (a missing companion leaves the windows' sheet alone).
struct TFeuillesSkin {
    QString Fiche, Dialogue, Outils;
};
TFeuillesSkin ChargeFeuillesSkin(const std::string& cheminSkin);
TFeuillesSkin FeuillesSkin(const TContexteSkin& contexte);

// Dresses a window and everything it holds (frames, controls, menus, dialogs it owns) in the skin.
void AppliqueSkin(QWidget& fenetre, const QString& feuille);

// Skin element of the acquisition panel's input 3 button: "buttonI" on the Q7 box, unless the
// "SKIN" switch is given or the skin file is "PiroxQXL.bsf"; "button" otherwise.
const char* ElementSkinEntree3(int32_t typeCarte, bool modeSkin, const std::string& cheminSkin);
