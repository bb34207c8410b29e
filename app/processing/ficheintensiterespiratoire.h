// Respiratory intensity of a subject of a given mass from an O2 curve and a volume curve; the
// result is never placed on a graph by the window.
#pragma once

#include "app/processing/fichefrequencebase.h"

class QLineEdit;

class TFicheIntensiteRespiratoire : public TFicheFrequenceBase {
    Q_OBJECT
public:
    explicit TFicheIntensiteRespiratoire(QWidget* parent = nullptr);
    void Calcul() override;
    bool BoutonCalculValide() override;
    std::string RaisonCalculImpossible() override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    int32_t NbPoint() override;
    // The typed mass ("," or "." as decimal separator); 0 when it is no number.
    double Masse() const;

    QLineEdit* bsSkinEditMasse = nullptr;
};
