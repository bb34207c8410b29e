// Calibration windows that only show the reading while the user adjusts the sensor by hand: the
// VIRELMO colorimeter (switched to its calibration mode by the mode choice, put back in mode 1 on
// close), the VUDEX flow meter and the WENSAL ethanol sensor (averaged readings paced by a timer).
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class TFicheEtalonnageCOLOR : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    TFicheEtalonnageCOLOR(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
};

// A window whose reading is an average taken with the card's fast mode; one reading at a time, the
// next one paced after it. A close asked while a reading runs happens when it ends.
class TFicheEtalonnageMoyenne : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    using TFicheBaseEtalonnage::TFicheBaseEtalonnage;
    void Timer1Timer() override;
    void done(int r) override;

    bool First = true;
    bool MesureEnCours = false;

protected:
    // The displayed value from the mean of the selected input.
    virtual double Valeur(double moyenne) const { return moyenne; }

private:
    bool fFermetureDemandee = false;
    int fResultat = 0;
};

class TFicheEtalonnageVUDEX : public TFicheEtalonnageMoyenne {
    Q_OBJECT
public:
    TFicheEtalonnageVUDEX(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;
};

class TFicheEtalonnageWENSAL : public TFicheEtalonnageMoyenne {
    Q_OBJECT
public:
    TFicheEtalonnageWENSAL(QWidget* aOwner, int32_t aNumVoie);
    void FormActivate() override;

protected:
    double Valeur(double moyenne) const override;

private:
    bool Milli() const;
};
