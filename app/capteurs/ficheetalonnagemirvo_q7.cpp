/*
 * Turns the shared calibration window into a zero adjustment: the constructor sets the file name
 * and caption before Initialise, showEvent labels the display, and Etapes validates one script
 * step before calling Etalonne.
 */
#include "app/capteurs/ficheetalonnagemirvo_q7.h"

#include "app/acquisition/outilscarte.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"

#include <QPushButton>

TFicheEtalonnageMIRVO_Q7::TFicheEtalonnageMIRVO_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "MIRVO-Q7";
    // "Fermer" cancels here.
    disconnect(bsSkinButton3, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton3, &QPushButton::clicked, this, [this] { reject(); });
    Legende = QString::fromStdString(i18n::_("Réglage du zéro"));
    Initialise(Fct_Afficher_Etalonnage_MIRVOQ7);
}

void TFicheEtalonnageMIRVO_Q7::showEvent(QShowEvent* e) {
    TFicheEtalonnageBaseCPT_Q7::showEvent(e);
    std::string nom;
    // Without an input object the name stays empty and the label keeps only the word and the unit.
    if (ComPtr<IEntrees> s = outilscarte::Entree(EntreeSelectionnee())) OleCheck(s->Get_Nom(&nom));
    AfficheurDigital1->SetTexte(nom + " " + MsgEn() + " mT");
}

// Scales the base reading to match the mT label: 0.005 is shown as 5.
double TFicheEtalonnageMIRVO_Q7::ValeurLue() { return TFicheEtalonnageBaseCPT_Q7::ValeurLue() * 1000; }

bool TFicheEtalonnageMIRVO_Q7::Etapes(ICapteur_Q7& aCapteur) {
    OleCheck(aCapteur.ValideEtape(0));
    OleCheck(aCapteur.Etalonne());
    return true;
}
