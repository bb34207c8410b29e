// Calibration window of the oxygen-rate sensor: one script step; it stays open when the sensor leaves.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageVOLZ_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageVOLZ_Q7(QWidget* aOwner, int32_t aNumVoie);

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    bool SuitLeCapteur() const override { return false; }
};
