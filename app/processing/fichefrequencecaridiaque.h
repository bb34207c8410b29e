// Heart rate of an electrocardiogram: a rate curve, or the mean offered as the constant Fc_n.
#pragma once

#include "app/processing/fichefrequencebase.h"

class TFicheFrequenceCaridiaque : public TFicheFrequenceBase {
    Q_OBJECT
public:
    explicit TFicheFrequenceCaridiaque(QWidget* parent = nullptr);
    void Calcul() override;
    double Moyenne = 0;
};

// Shared by the two rate windows: the library's rate routine on the source, into the result or, in
// the mean mode, into a working curve, the mean offered as a constant.
void CalculFrequence(TFicheFrequenceBase& fiche, bool cardiaque, double& moyenne);
