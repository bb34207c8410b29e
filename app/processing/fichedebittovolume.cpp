/*
 * Computes the volume of an air-flow curve through DebitToVolume, under a fixed default name and
 * without copying the source's unit.
 */
#include "app/processing/fichedebittovolume.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"
#include "shared/traitementspecifique.h"

TFicheDebitToVolume::TFicheDebitToVolume(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul du volume")));
    LabelSource->setText(QString::fromStdString(i18n::_("Débit :")));
    Memoire().SetNomDefautNouveau(i18n::_("Volume"));
    Memoire().FNomFixe = true;
    Memoire().CopierUnite = false;
    HelpContext = 1050;
}

void TFicheDebitToVolume::Calcul() {
    ComPtr<ICourbe2D> resultat = Memoire().FournirDestination();
    OleCheck(
        Objets().fTraitementCourbe2D->DebitToVolume(Memoire().FournirSource().Get(), resultat.Get(), 1.6));
    // The volume unit is set on a newly created curve only, so an existing destination keeps its
    // own; the flow unit would be wrong for it, hence CopierUnite = false.
    if (NouvelleCourbe && resultat)
        OleCheck(VariableTraitement(resultat, false)->Set_Unite("{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}"));
}
