// Zero adjustment of the flow meter: three script steps; the display shows the mean of the ten latest
// readings (kept between openings), 0 when it lies within ±0.3.
#pragma once

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"

class TFicheEtalonnageVUDEX_Q7 : public TFicheEtalonnageBaseCPT_Q7 {
    Q_OBJECT
public:
    TFicheEtalonnageVUDEX_Q7(QWidget* aOwner, int32_t aNumVoie);
    // Enters a reading in the ring and gives the value shown.
    static double EntreeAnneau(double aValeur);
    static void ViderAnneau();

protected:
    bool Etapes(ICapteur_Q7& aCapteur) override;
    double ValeurLue() override;
};
