// Smoothing of a curve by a strength slider; the strength is remembered per source and moving the
// slider on a processed source updates its result at once.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QLabel;
class QSlider;

class TFicheLissage : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheLissage(QWidget* parent = nullptr);
    void Calcul() override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    void TrackBarModuloChange();

    QSlider* TrackBarModulo = nullptr;
    QLabel* LabelModulo = nullptr;
};
