// What the rate windows share (heart rate, respiratory rate, respiratory intensity): the measure
// type (instantaneous curve or mean offered as a constant), with one history entry per type, and
// the precision slider whose move recalculates a processed source.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

class TFicheFrequenceBase : public TFicheTraitementBase {
    Q_OBJECT
public:
    // aDebut: the slider's start position.
    TFicheFrequenceBase(QWidget* parent, int aDebut);
    void PreEffectuerCalcul() override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    virtual int32_t NbPoint();
    bool ModeMoyenne() const;
    void bsSkinRadioGroupTypeMesureClick();
    // aDepuisGlissiere false: the call of the showing (label only).
    void TrackBarNbPointChange(bool aDepuisGlissiere);

    QGroupBox* CadreTypeMesure = nullptr;
    QButtonGroup* bsSkinRadioGroupTypeMesure = nullptr;
    QWidget* PanneauPrecision = nullptr;
    QSlider* TrackBarNbPoint = nullptr;
    QLabel* bsSkinStdLabel2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
