// Calibration of the KRZ conductimeter (generations 2 and 3) on a differential pair: U and I, or
// conductance and conductivity computed by the acquisition library; the cell constant is measured in
// a buffer of known conductivity (KRZ2) or typed (KRZ3) and handed to the acquisition library.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class TFicheEtalonnageKRZ : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageKRZ(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    void BoutonUetIClick();
    void BoutonConducClick();
    void GroupeKRZClick();
    // The cell constant the close writes; false (with the reason) when it cannot be used.
    bool ConstanteCellule(double& k, std::string& raison) const;

    bool First = true;
    double V = 0;
    int32_t NumeroCanal = 0;

    QGroupBox* bsSkinGroupBoxChoixSignaux = nullptr;
    QPushButton* BoutonUetI = nullptr;
    QPushButton* BoutonConduc = nullptr;
    QGroupBox* GroupeKRZ = nullptr;
    QRadioButton* BoutonKRZ2 = nullptr;
    QRadioButton* BoutonKRZ3 = nullptr;
    QGroupBox* bsSkinGroupBoxTampon = nullptr;
    QLineEdit* EditTampon = nullptr;
    QGroupBox* bsSkinGroupBoxCoeff = nullptr;
    QLineEdit* EditCoeff = nullptr;

private:
    void Canal();
    bool fConductance = false;
    bool fCapteurParti = false;
};
