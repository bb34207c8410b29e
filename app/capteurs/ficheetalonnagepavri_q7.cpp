/*
 * Runs an oxygen probe's calibration as two passes through one window, FNumEtape choosing the
 * label, the value read and the script steps. Etapes validates steps 0 and 1 on the first pass and
 * goes through 2 to 7 on the second, then calls Etalonne. Termine switches passes.
 */
#include "app/capteurs/ficheetalonnagepavri_q7.h"

#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "shared/safecall.h"

#include <QPushButton>

#include <cmath>
#include <cstdio>

TFicheEtalonnagePAVRI_Q7::TFicheEtalonnagePAVRI_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "PAVRI-Q7";
    Initialise(Fct_Afficher_Etalonnage_PAVRIQ7);
}

void TFicheEtalonnagePAVRI_Q7::DispositionEtape() {
    char titre[64];
    std::snprintf(titre, sizeof titre, i18n::_("Etape n°%d").c_str(), static_cast<int>(FNumEtape + 1));
    setWindowTitle(QString::fromUtf8(titre));
    bsSkinButton1->setText(QString::fromStdString(i18n::_(FNumEtape == 0 ? "Suivant" : "Etalonner")));
    AfficheurDigital1->SetTexte(i18n::_(FNumEtape == 0 ? "O2 dissous en mg/L" : N_("O2 en %")));
}

void TFicheEtalonnagePAVRI_Q7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    DispositionEtape();
}

double TFicheEtalonnagePAVRI_Q7::ValeurLue() {
    ComPtr<ICapteur_Q7> c = CapteurQ7();
    double v = 0;
    // The index follows the pass: 2 + 2 * 0 = 2 on the first, 2 + 2 * 1 = 4 on the second. With no
    // sensor the value is 0.
    if (c) OleCheck(c->ValeurAnalogiqueEtalonnage(2 + 2 * FNumEtape, &v));
    return v;
}

bool TFicheEtalonnagePAVRI_Q7::Etapes(ICapteur_Q7& aCapteur) {
    if (FNumEtape == 0) {
        for (int32_t etape : {0, 1}) OleCheck(aCapteur.ValideEtape(etape));
        return true;
    }
    for (int32_t etape : {2, 3}) OleCheck(aCapteur.ValideEtape(etape));
    // The probe's conditioning step may fail: the user is told and the calibration goes on.
    if (Failed(aCapteur.ValideEtape(4)))
        TQuestionneur::Informe(TTypeDialogue::Erreur,
                               i18n::_("Etalonnage impossible\r\nRevoir le conditionnement de la sonde \r\nou contacter "
                                       "le SAV si le problème persiste."));
    // Reached even when step 4 failed, since that step alone is tested with Failed instead of
    // OleCheck.
    for (int32_t etape : {5, 6, 7}) OleCheck(aCapteur.ValideEtape(etape));
    OleCheck(aCapteur.Etalonne());
    return true;
}

void TFicheEtalonnagePAVRI_Q7::Termine() {
    // The first pass only moves the window on and returns; the base Termine is kept for the end of
    // the second.
    if (FNumEtape == 0) {
        MessageTermine("Etape n°1 terminée !");
        FNumEtape = 1;
        DispositionEtape();
        ChargerFichierRTF(NomFichierE(2));
        return;
    }
    TFicheEtalonnageBaseCPT_Q7::Termine();
}
