// Calibration of the pendulum's angle sensor from two still positions, 0° and 90°, written into the
// document sensor of the input and saved.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class TFicheEtalonnagePENDULE : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnagePENDULE(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void Timer1Timer() override;
    void bsSkinButton1Click();

    double Valeur1 = 0;
    double Valeur2 = 0;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
};

// Range 1 on the input, when the card has it.
void CalibreUn(int32_t entree);
