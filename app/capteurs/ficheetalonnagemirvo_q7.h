// Zero adjustment of the magnetic-field sensor: one script step, the value shown in mT; "Fermer" cancels.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageMIRVO_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageMIRVO_Q7(QWidget* aOwner, int32_t aNumVoie);

protected:
    void showEvent(QShowEvent* e) override;
    bool Etapes(ICapteur_Q7& aCapteur) override;
    double ValeurLue() override;
};
