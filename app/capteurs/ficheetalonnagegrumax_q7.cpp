/*
 * Names its script before Initialise looks for it, and on a click validates step 0 before asking
 * the sensor to calibrate.
 */
#include "app/capteurs/ficheetalonnagegrumax_q7.h"

#include "shared/safecall.h"

TFicheEtalonnageGRUMAX_Q7::TFicheEtalonnageGRUMAX_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "GRUMAX-Q7";
    Initialise(Fct_Afficher_Etalonnage_GRUMAXQ7);
}

bool TFicheEtalonnageGRUMAX_Q7::Etapes(ICapteur_Q7& aCapteur) {
    OleCheck(aCapteur.ValideEtape(0));
    OleCheck(aCapteur.Etalonne());
    return true;
}
