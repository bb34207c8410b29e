// The second derivative of a curve, on the secondary ordinate of the source's graph, without unit.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheDeriveeSeconde : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheDeriveeSeconde(QWidget* parent = nullptr);
    void Calcul() override;
};
