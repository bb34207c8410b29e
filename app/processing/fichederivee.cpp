/*
 * Writes the derivative of the source curve to the destination through the shared curve processing
 * object, any failure being raised by OleCheck.
 */
#include "app/processing/fichederivee.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

TFicheDerivee::TFicheDerivee(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul d'une dérivée")));
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(MsgDeriveeDe() + " ");
    m.FSurAxeDroit = true;
    // The source's unit does not hold for a slope, so it is not carried over to the result.
    m.CopierUnite = false;
    m.fTrier = true;
}

void TFicheDerivee::Calcul() {
    OleCheck(Objets().fTraitementCourbe2D->Deriver(Memoire().SourceEnPlace().Get(),
                                                   Memoire().FournirDestination().Get(), 0));
}
