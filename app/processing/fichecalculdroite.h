// A line through the origin, y = a·x, fitted to the source by averaged chord slopes; the slope is
// offered as a document constant.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheCalculDroite : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheCalculDroite(QWidget* parent = nullptr);
    void Calcul() override;
    // Slope of the last fit.
    double Pente = 0;
};
