// Calibration window of the smart oxygen probe: two steps, dissolved oxygen then oxygen in air; a
// failure of the probe's conditioning step is reported and the calibration goes on.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnagePAVRI_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnagePAVRI_Q7(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    int32_t FNumEtape = 0;

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    void Termine() override;
    double ValeurLue() override;
private:
    void DispositionEtape();
};
