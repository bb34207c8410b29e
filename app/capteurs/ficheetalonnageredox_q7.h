// Calibration window of the pH and redox probe in redox mode: one script step, the value shown in mV.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageRedox_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageRedox_Q7(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool Etapes(ICapteur_Q7& aCapteur) override;
    double ValeurLue() override;
private:
    void Titre();
};
