// Resampling of a curve along a smooth line (spline), smoothed before and after from strength 3.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QLabel;
class QSlider;

class TFicheInterpolation : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheInterpolation(QWidget* parent = nullptr);
    void Calcul() override;
    void TrackBarModuloChange();

    QSlider* TrackBarModulo = nullptr;
    QLabel* LabelModulo = nullptr;
};
