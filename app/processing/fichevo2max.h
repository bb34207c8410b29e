// VO2max of a subject from the consumption curve QO2 = f(Fc) and the age; the curve itself is built
// from the constant pairs FC_n, QO2_n left by the heart-rate and O2-consumption windows.
#pragma once

#include "app/processing/fichetraitementbase.h"

#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

class TFicheVO2Max : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheVO2Max(QWidget* parent = nullptr);
    void Calcul() override;
    bool BoutonCalculValide() override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    int32_t Age() const;
    void bsSkinButton1Click();
    // The pairs (FC_n, QO2_n) for n = 1, 2 ... up to the first missing one.
    static std::vector<std::pair<double, double>> PairesConstantes();

    QLineEdit* bsSkinEditMasse = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    double VO2Max = 0;
};
