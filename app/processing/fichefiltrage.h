// Filtering of a recorded curve by a designed digital filter (type, family, order, cut-off).
#pragma once

#include "app/processing/fichetraitementbase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class TFicheFiltrage : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheFiltrage(QWidget* parent = nullptr);
    void Calcul() override;
    void bsSkinComboBoxTypeDeFiltreChange();
    // The coefficients of the filter set, copied to the clipboard.
    void Button1Click();

    QComboBox* bsSkinComboBoxTypeDeFiltre = nullptr;
    QComboBox* bsSkinComboBoxTypeDeFenetre = nullptr;
    QSpinBox* bsSkinSpinEditOrdre = nullptr;
    QLineEdit* bsSkinEditFc = nullptr;
    QLineEdit* bsSkinEditLb = nullptr;
    QPushButton* Button1 = nullptr;
    QSlider* bsSkinTrackBar1 = nullptr;
};
