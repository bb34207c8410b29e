// Block statistics of a curve: the source cut into blocks of N points (N spread logarithmically by
// the slider), one point per block for the chosen statistic.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QButtonGroup;
class QLabel;
class QSlider;

class TFicheStatistique : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheStatistique(QWidget* parent = nullptr);
    void Calcul() override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    int32_t NbPoint();
    void TrackBarNbPointChange();

    QSlider* TrackBarNbPoint = nullptr;
    QLabel* LabelNbpointTraitement = nullptr;
    QButtonGroup* bsSkinRadioGroupTypeStatistique = nullptr;

private:
    void AppliqueData(bool avecChangement);
};
