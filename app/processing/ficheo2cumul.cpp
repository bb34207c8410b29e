/*
 * Takes an O2 curve and a volume curve and has the processing library write the cumulated O2
 * straight into the destination curve.
 */
#include "app/processing/ficheo2cumul.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"
#include "shared/traitementspecifique.h"

TFicheO2Cumul::TFicheO2Cumul(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul du cumul d'O2")));
    LabelSource->setText(QString::fromStdString(i18n::_("O2 :")));
    Memoire().SetNomDefautNouveau(i18n::_("O2 cumulé de"));
    // Both sources are needed, since Calcul passes the second one to the library as the volume.
    FSource2Active = true;
    Source2Visible(true);
    LabelSource2->setText(QString::fromStdString(i18n::_("Volume :")));
    HelpContext = 1050;
}

void TFicheO2Cumul::Calcul() {
    OleCheck(Objets().fTraitementSpecifique->O2Cumule(
        Memoire().FournirSource().Get(), Memoire().FournirSource2().Get(),
        Memoire().FournirDestination().Get(), 0.1, 0.1, WB_TRUE));
}
