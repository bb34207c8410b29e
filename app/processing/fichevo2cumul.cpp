/*
 * Prepares the cumulated VO2 calculation and hands it to the shared processing object. The
 * constructor turns on the second source for the volume, PreEffectuerCalcul checks the unit of the
 * O2 curve, and Calcul passes both sources and the destination.
 */
#include "app/processing/fichevo2cumul.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

#include <QLabel>

TFicheVO2Cumul::TFicheVO2Cumul(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul du VO2 cumulé")));
    LabelSource->setText(QString::fromStdString(i18n::_("O2 :")));
    Memoire().SetNomDefautNouveau(i18n::_("VO2 cumulé de "));
    Memoire().FXSpecifique = true;
    FSource2Active = true;
    Source2Visible(true);
    LabelSource2->setText(QString::fromStdString(i18n::_("Volume :")));
    HelpContext = 1050;
}

void TFicheVO2Cumul::PreEffectuerCalcul() {
    // A missing source skips the unit check and is left to the base method called at the end. The
    // unit is read on the Y variable and compared by identifier, so its displayed name plays no
    // part.
    if (ComPtr<ICourbe2D> o2 = Memoire().FournirSource()) {
        std::string unite;
        OleCheck(VariableTraitement(o2, false)->Get_Unite(&unite));
        if (unite != "{7E59E629-5C51-4BD8-9CDA-B185FF7E902F}" &&
            unite != "{033DADE8-6DA0-45D2-A741-721D7455B1F4}")
            LeverAvertissement(
                i18n::_("Le calcul du VO2 cumulé n'est possible que sur une courbe d'O2 en %"));
    }
    TFicheTraitementBase::PreEffectuerCalcul();
}

void TFicheVO2Cumul::Calcul() {
    OleCheck(Objets().fTraitementSpecifique->VO2Cumule(
        Memoire().FournirSource().Get(), Memoire().FournirSource2().Get(),
        Memoire().FournirDestination().Get(), 0.1, 0.1, WB_TRUE));
}
