// Calibration window of the extended-range CO2 sensor: one script step; it stays open when the sensor leaves.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageGRUMAX_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageGRUMAX_Q7(QWidget* aOwner, int32_t aNumVoie);

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    bool SuitLeCapteur() const override { return false; }
};
