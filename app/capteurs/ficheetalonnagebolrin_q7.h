// Calibration window of the ethanol sensor: three script steps in dissolved-ethanol mode; a sensor
// switched for the calibration goes back to its ethanol mode when the window closes.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageBOLRIN_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageBOLRIN_Q7(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    double ValeurLue() override;
private:
    bool Ethanol() const;
};
