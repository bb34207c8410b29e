// Dissolved CO2 followed with the pH probe: the reading of the pair's second input, its zero set
// on "Terminer" so that the reading then shows 0.005; on the first reading, outside the Q7 boxes,
// the pH input of the pair is given back to the acquisition panel.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

#include <functional>

class TficheEtalonnageKIVO_ModeCO2 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    static constexpr const char* NomClasse = "TficheEtalonnageKIVO_ModeCO2";
    // Sensors whose curves are looked for on the graphs when the pH input comes back.
    static constexpr const char* kCapteurCO2 = "{011D42A0-CED7-4917-B2D7-137C38A0D95C}";
    static constexpr const char* kCapteurPH = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
    // Reading of an input (tests replace it; empty: IEntrees.Get_ValeurReel).
    static inline std::function<double(int32_t aEntree)> Lecture;

    TficheEtalonnageKIVO_ModeCO2(QWidget* aOwner, int32_t aNumVoie);

    bool PremierPassage = true;
    int32_t fNumeroCanal = 0;

    void toto() override;
    void RetablitVoiePH();
    void FormActivate() override;
    void Timer1Timer() override;
    void bsSkinButton1Click();

private:
    double ValeurCO2();
};

void EnregistreFicheEtalonnageKIVO_ModeCO2();
