// The primitive of a curve, on the secondary ordinate of the source's graph, without unit.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheIntegrale : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheIntegrale(QWidget* parent = nullptr);
    void Calcul() override;
};
