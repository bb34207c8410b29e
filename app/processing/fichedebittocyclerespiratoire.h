// Respiratory rate of an air-flow curve: a rate curve, or the mean offered as the constant Fr_n.
#pragma once

#include "app/processing/fichefrequencebase.h"

class TFicheDebitToCycleRespiratoire : public TFicheFrequenceBase {
    Q_OBJECT
public:
    explicit TFicheDebitToCycleRespiratoire(QWidget* parent = nullptr);
    void Calcul() override;
    double Moyenne = 0;
};
