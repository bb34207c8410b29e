/*
 * Shows the live value and the calibration button only when the held sensor's GUID is the ethanol
 * one; otherwise it shows the second instruction file. The marks in ModeEtalonnageBOLRIN, one per
 * input, tell that a sensor was switched for the calibration. The timer and FormClose both read
 * the mark, and FormClose clears it.
 */
#include "app/capteurs/ficheetalonnagebolrin_q7.h"

#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <QGroupBox>
#include <QPushButton>

namespace {
constexpr const char* kEthanol = "{33AB73C1-A5FE-40F3-A628-37A307E30B59}";

// An input outside the table gets a spare flag, reset to false at each call, so callers can read
// and write without testing the range.
bool& Marque(int32_t entree) {
    static bool rien = false;
    return entree >= 0 && entree < static_cast<int32_t>(ModeEtalonnageBOLRIN.size())
               ? ModeEtalonnageBOLRIN[static_cast<size_t>(entree)]
               : (rien = false);
}
} // namespace

TFicheEtalonnageBOLRIN_Q7::TFicheEtalonnageBOLRIN_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "BOLRIN-Q7";
    Legende = QString::fromStdString(i18n::_("Ethanol"));
    Initialise(Fct_Afficher_Etalonnage_BOLRINQ7);
}

bool TFicheEtalonnageBOLRIN_Q7::Ethanol() const {
    if (!Capteur) return false;
    TGUID g;
    OleCheck(Capteur->Get_IDF(&g));
    // Case is ignored because the same GUID may be written with either case of hexadecimal digits.
    return QString::fromStdString(GUIDToString(g)).compare(QString(kEthanol), Qt::CaseInsensitive) == 0;
}

void TFicheEtalonnageBOLRIN_Q7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    if (Ethanol()) {
        AfficheurDigital1->SetPrecision(0.001);
        AfficheTitreAfficheur(-3);
    } else {
        AfficheurDigital1->hide();
        ChargerFichierRTF(NomFichierE(2));
        bsSkinButton1->hide();
    }
    setWindowTitle(Legende);
}

void TFicheEtalonnageBOLRIN_Q7::Timer1Timer() {
    if (CapteurParti()) {
        // The sensor switched for the calibration left: its mode is asked again.
        if (Marque(NumVoie)) ChoixModeCapteur(TChoixMode::Bolrin, NumVoie, false);
        close();
        return;
    }
    AfficheurDigital1->SetValeur(ValeurLue());
}

double TFicheEtalonnageBOLRIN_Q7::ValeurLue() {
    const double v = TFicheEtalonnageBaseCPT_Q7::ValeurLue();
    // A base reading of 0.0021 is shown as 2.1.
    return Ethanol() ? v * 1000 : v;
}

void TFicheEtalonnageBOLRIN_Q7::FormClose() {
    TFicheEtalonnageBaseCPT_Q7::FormClose();
    if (Marque(NumVoie)) {
        // Cleared before the sensor is called, so the mark does not survive a failing call or an
        // empty input.
        Marque(NumVoie) = false;
        if (ComPtr<ICapteur_Q7> c = CapteurQ7()) OleCheck(c->Set_ModeAcq(2));
    }
}

bool TFicheEtalonnageBOLRIN_Q7::Etapes(ICapteur_Q7& aCapteur) {
    // The steps go in order, and a failing one stops the sequence before Etalonne.
    for (int32_t etape : {0, 1, 2}) OleCheck(aCapteur.ValideEtape(etape));
    OleCheck(aCapteur.Etalonne());
    return true;
}
