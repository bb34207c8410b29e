// Calibration windows of the KIVO pH sensors: generation 3 (pH on the pair's first input, redox
// potential on its second; the window switches the acquisition panel to the chosen signal) and
// generation 2 (two points, the pH 7 buffer and a buffer whose pH is typed).
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class QLineEdit;

class TFicheEtalonnageKIVO3 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageKIVO3(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void Timer1Timer() override;
    void BoutonpHClick() { ChoixSignal(false); }
    void BoutonRedoxClick() { ChoixSignal(true); }
    // The panel and the graphs follow the signal measured (pH true: the pH signal).
    void BasculeSignaux(bool pH);

    QGroupBox* GroupBoxTypeSignal = nullptr;
    QPushButton* BoutonpH = nullptr;
    QPushButton* BoutonRedox = nullptr;

private:
    void ChoixSignal(bool redox);
    void MontreReglage(bool visible);
};

class TFicheEtalonnageKIVO2 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageKIVO2(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void Timer1Timer() override;
    virtual void bsSkinButton1Click();
    // Mean of 8 readings of the selected input, outside the sensor's formula.
    virtual double ValeurReel();

    double ValeurAcquise1 = 0;
    double ValeurAcquise2 = 0;
    QLabel* LabelTampon = nullptr;
    QLineEdit* EditTampon = nullptr;
};
