// The air volume cumulated cycle by cycle, drawn as histogram bars.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheVolumeAirCumul : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheVolumeAirCumul(QWidget* parent = nullptr);
    void Calcul() override;
};
