// Calibration window of the smart conductimeter: the buffer's conductivity typed, the cell coefficient
// computed from the conductance and conductivity readings and handed to the acquisition library.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class QGroupBox;
class QLineEdit;

class TFicheEtalonnageKRZ_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageKRZ_Q7(QWidget* aOwner, int32_t aNumVoie);
    static std::string TitreAfficheur();
    // The base activation, then the display's own title again.
    void FormActivate() override;
    double CoefK = 1;
    QGroupBox* GroupBoxTampon = nullptr;
    QLineEdit* EditTampon = nullptr;

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    void Termine() override {}
    double ValeurLue() override;
};
