// Keeps the maxima (or the minima) of a signal; back to "Maxi" on every drop of a source.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QButtonGroup;

class TFicheDetecteurCrete : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheDetecteurCrete(QWidget* parent = nullptr);
    void Calcul() override;
    void InitDataTraitementSpecifique() override;
    QButtonGroup* bsSkinRadioGroupMaxiMini = nullptr;
};
