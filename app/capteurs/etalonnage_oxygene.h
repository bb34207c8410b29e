// Calibration windows of the oxygen sensors: the PAVRI dissolved-oxygen probe (live reading of the
// pair's partner input with its fixed factor, and the temperature sensor found on the card set up on
// its input), and the VOLZ and VOLZX oxygen-rate sensors (live reading while the gain is adjusted).
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class QLineEdit;

class TFicheEtalonnagePAVRI : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnagePAVRI(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    // The first input holding a temperature sensor (hardware identifier 257 or 42) becomes
    // fNumVoieST2 and gets that sensor's formula, name and unit.
    void RechercheTemperature();

    int32_t NumVoieST2() const { return fNumVoieST2; }
    void SetNumVoieST2(int32_t v);
    bool AncienSTTrouve = false;
    QLabel* Paneltemp = nullptr;
    QLabel* LabelTemperature = nullptr;
    QLineEdit* EditTemperature = nullptr;

private:
    bool UniteMilli() const;
    int32_t fNumVoieST2 = -1;
};

class TFicheEtalonnageVOLZ : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageVOLZ(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    void Timer1Timer() override;
};

class TFicheEtalonnageVOLZX : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageVOLZX(QWidget* aOwner, int32_t aNumVoie);
    void Timer1Timer() override;
};
