/*
 * Sets the file name and display of the base window, validates script step 0, then calls Etalonne,
 * both calls checked.
 */
#include "app/capteurs/ficheetalonnagevolz_q7.h"

#include "shared/safecall.h"

TFicheEtalonnageVOLZ_Q7::TFicheEtalonnageVOLZ_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "VOLZ-Q7";
    Initialise(Fct_Afficher_Etalonnage_VOLZQ7);
}

bool TFicheEtalonnageVOLZ_Q7::Etapes(ICapteur_Q7& aCapteur) {
    OleCheck(aCapteur.ValideEtape(0));
    OleCheck(aCapteur.Etalonne());
    return true;
}
