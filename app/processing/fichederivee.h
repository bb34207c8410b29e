// The derivative of a curve, on the secondary ordinate of the source's graph, without unit.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheDerivee : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheDerivee(QWidget* parent = nullptr);
    void Calcul() override;
};
