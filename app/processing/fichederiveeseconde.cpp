/*
 * Writes the second derivative of the source curve to the destination through DeriveeSeconde, with
 * settings for the right axis and sorting made once in the constructor.
 */
#include "app/processing/fichederiveeseconde.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

TFicheDeriveeSeconde::TFicheDeriveeSeconde(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul d'une dérivée seconde")));
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(MsgDeriveeSecondeDe());
    m.FSurAxeDroit = true;
    // Differentiating changes the unit, so the source's must not be copied.
    m.CopierUnite = false;
    m.fTrier = true;
}

void TFicheDeriveeSeconde::Calcul() {
    OleCheck(Objets().fTraitementCourbe2D->DeriveeSeconde(Memoire().FournirSource().Get(),
                                                          Memoire().FournirDestination().Get(), 3));
}
