// Calibration window of the pH probe in pH mode: the probe in the pH 7 buffer, then in a second buffer whose
// pH is typed; only the second click writes.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class QLabel;
class QLineEdit;

enum TEtatEtalonnage { EE_ph7, EE_phx, EE_ph7Bis, EE_OK };

class TFicheEtalonnageKIVOQ7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageKIVOQ7(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    TEtatEtalonnage fEtatEtalonnage = EE_ph7;
    QLabel* LabelTampon = nullptr;
    QLineEdit* EditTampon = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool Etapes(ICapteur_Q7& aCapteur) override;
    void Termine() override;
};
