// Calibration window of the CO2 sensor: the reference gas's content typed, passed to the script, one step.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class QLabel;
class QLineEdit;

class TFicheEtalonnageGRUMA_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageGRUMA_Q7(QWidget* aOwner, int32_t aNumVoie);
    QLabel* bsSkinLabelValeurEtalon = nullptr;
    QLineEdit* bsSkinEditValeurEtalon = nullptr;

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
};
