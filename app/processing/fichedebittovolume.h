// The air volume of a flow curve, always named "Volume".
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheDebitToVolume : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheDebitToVolume(QWidget* parent = nullptr);
    void Calcul() override;
};
