/*
 * Processing window that derives the cumulated air volume from a source curve: the constructor
 * sets the captions and default name, and Calcul has the shared processing object fill the
 * destination curve.
 */
#include "app/processing/fichevolumeaircumul.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"
#include "shared/traitementspecifique.h"

TFicheVolumeAirCumul::TFicheVolumeAirCumul(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul du volume d'air cumulé")));
    LabelSource->setText(QString::fromStdString(i18n::_("Volume :")));
    Memoire().SetNomDefautNouveau(i18n::_("VAir cumulé de "));
    Memoire().FXSpecifique = true;
    HelpContext = 1050;
}

void TFicheVolumeAirCumul::Calcul() {
    ComPtr<ICourbe2D> resultat = Memoire().FournirDestination();
    OleCheck(Objets().fTraitementSpecifique->VolumeAirCumule(Memoire().FournirSource().Get(), resultat.Get(),
                                                             0.1, 0.1, WB_TRUE));
    // Style 6 is set only when NouvelleCourbe holds, so otherwise the destination keeps the style
    // it had.
    if (NouvelleCourbe && resultat) OleCheck(VariableTraitement(resultat, false)->Set_Style(6));
}
