/*
 * Prepares the window that turns an air-flow curve into a respiratory rate and leaves the
 * computation to CalculFrequence.
 */
#include "app/processing/fichedebittocyclerespiratoire.h"

#include "app/processing/fichefrequencecaridiaque.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"

TFicheDebitToCycleRespiratoire::TFicheDebitToCycleRespiratoire(QWidget* parent)
    : TFicheFrequenceBase(parent, 3) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul de la fréquence respiratoire")));
    LabelSource->setText(QString::fromStdString(i18n::_("Débit :")));
    Memoire().SetNomDefautNouveau(i18n::_("Fréquence respiratoire de "));
    Memoire().FSurAxeOppose = true;
    Memoire().FXSpecifique = true;
    HelpContext = 1052;
}

void TFicheDebitToCycleRespiratoire::Calcul() {
    // Called for its effect only, the result being dropped: the processing objects are requested
    // before CalculFrequence runs, if they are not there yet.
    if (!GestionObjetCOM() || !GestionObjetCOM()->fTraitementSpecifique) Objets();
    CalculFrequence(*this, false, Moyenne);
}
