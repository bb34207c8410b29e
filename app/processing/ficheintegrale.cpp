/*
 * Configures the memory for an integral in the constructor, then passes the source and destination
 * curves to the library's integration routine. An error result goes through OleCheck(), and the
 * window keeps no state of its own.
 */
#include "app/processing/ficheintegrale.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

TFicheIntegrale::TFicheIntegrale(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul d'une intégrale")));
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(MsgIntegraleDe());
    m.FSurAxeDroit = true;
    m.CopierUnite = false;
    m.fTrier = true;
}

void TFicheIntegrale::Calcul() {
    OleCheck(Objets().fTraitementCourbe2D->Integrer(Memoire().FournirSource().Get(),
                                                    Memoire().FournirDestination().Get()));
}
