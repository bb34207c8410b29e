/*
 * Adapts the shared calibration window to a redox probe: the base reading is scaled to mV, and one
 * script step is validated before Etalonne. Titre writes the label on show and on activation, each
 * time after the base handler.
 */
#include "app/capteurs/ficheetalonnageredox_q7.h"

#include "app/acquisition/outilscarte.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"

TFicheEtalonnageRedox_Q7::TFicheEtalonnageRedox_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "KIVO-Q7";
    Legende = QString::fromStdString(i18n::_("Etalonnage Redox"));
    Initialise(Fct_Afficher_Etalonnage_REDOXQ7);
}

void TFicheEtalonnageRedox_Q7::Titre() {
    std::string nom;
    // With no input object the name stays empty and the rest of the label is still written.
    if (ComPtr<IEntrees> e = outilscarte::Entree(EntreeSelectionnee())) OleCheck(e->Get_Nom(&nom));
    AfficheurDigital1->SetTexte(nom + " " + MsgEn() + " " + "mV");
}

void TFicheEtalonnageRedox_Q7::showEvent(QShowEvent* e) {
    TFicheEtalonnageBaseCPT_Q7::showEvent(e);
    Titre();
}

void TFicheEtalonnageRedox_Q7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    Titre();
}

// A base reading of 0.25 is shown as 250.
double TFicheEtalonnageRedox_Q7::ValeurLue() { return TFicheEtalonnageBaseCPT_Q7::ValeurLue() * 1000; }

bool TFicheEtalonnageRedox_Q7::Etapes(ICapteur_Q7& aCapteur) {
    OleCheck(aCapteur.ValideEtape(0));
    OleCheck(aCapteur.Etalonne());
    return true;
}
