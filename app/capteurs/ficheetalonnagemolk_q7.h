// Calibration window of the force sensor: the raw value without load, then with a known mass; the script's
// calibration and the gain and offset computed from the two readings are written both or neither.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"
// ValeurJauge: the gauge's rated capacity in newtons, set by the sensor's mode choice.
#include "app/capteurs/fichechoixcptq7.h"

class QLabel;
class QLineEdit;

class TFicheEtalonnageMOLK_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageMOLK_Q7(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    void DispositionEtape();
    int32_t FNumEtape = 0;
    double FEchantillon1 = 0, FEchantillon2 = 0;
    double FAmpli = 0, FOffset = 0;
    QLabel* LabelPoids = nullptr;
    QLineEdit* NumericEditPoids = nullptr;

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    void Termine() override;
    double ValeurLue() override;
};
