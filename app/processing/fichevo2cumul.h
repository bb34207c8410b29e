// The VO2 cumulated over the breathing cycles, from an O2 curve in % and a volume curve.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheVO2Cumul : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheVO2Cumul(QWidget* parent = nullptr);
    void PreEffectuerCalcul() override;
    void Calcul() override;
};
