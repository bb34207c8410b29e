// The mean O2 consumption of an O2 curve and a volume curve, offered as the constant QO2_n.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheO2Consomme : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheO2Consomme(QWidget* parent = nullptr);
    void Calcul() override;
    double Consommation = 0;
};
