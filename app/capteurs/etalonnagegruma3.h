// Older gaseous CO2 sensor: only shows its averaged reading, paced so that a reading starts about
// every 250 ms; closing waits for a running reading to end.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

#include <cstdint>
#include <functional>

class TFicheEtalonnageGRUMA3 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    static constexpr const char* NomClasse = "TFicheEtalonnageGRUMA3";
    // The reading of the input (tests replace it; empty: the mean of 16 fast readings).
    static inline std::function<double(int32_t aEntree, bool aConfigurer)> Mesure;
    // Timer interval after a reading that took that many milliseconds (counted as 200 at most).
    static int IntervalleApresLecture(int64_t aDureeMs);

    TFicheEtalonnageGRUMA3(QWidget* aOwner, int32_t aNumVoie);

    bool First = true;
    bool MesureEnCours = false;

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    void done(int r) override;

private:
    bool fFermetureDemandee = false;
    int fResultat = 0;
};

void EnregistreFicheEtalonnageGRUMA3();
