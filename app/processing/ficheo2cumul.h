// The O2 cumulated over the breathing cycles, from an O2 curve and a volume curve.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheO2Cumul : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheO2Cumul(QWidget* parent = nullptr);
    void Calcul() override;
};
