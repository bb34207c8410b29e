// The nerve-study settings: duration of the recording and one or two pulses of output 0. Their text
// form is the object XML under "ETUDE NERF" with "<" and ">" written "[" and "]", so that it travels
// as the value of one property of the acquisition settings.
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <cstdint>
#include <string>
#include <vector>

class TParametreEtudeNerf : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "ETUDE NERF";
    // Longest text accepted by SetDataText.
    static constexpr size_t TailleMaxTexte = 4096;

    TParametreEtudeNerf();
    void InitValeur();

    std::string GetDataText();
    // Reads a text of GetDataText: only its nine elements, numbers clamped to their fields' ranges.
    // Anything else raises a French message and leaves the settings unchanged.
    void SetDataText(const std::string& aTexte);

    // Every value brought within its field's range.
    void Borne();

    // ms, V
    double TempsTotal = 10;
    bool AjouterLesCourbes = false;
    double DelaiStimu1 = 1;
    double DureeStimu1 = 0.5;
    double AmplitudeStimu1 = 3;
    bool DeuxiemeStimu = false;
    double IntervalleStimu2 = 1.5;
    double DureeStimu2 = 0.5;
    double AmplitudeStimu2 = 3;
};

// The stimulation over n samples of periodeUs microseconds: X in seconds, Y in volts (0 outside the
// pulses). Pulse bounds d1, e1, d2, e2 are sample indexes rounded from the settings' times.
struct TSignalNerf {
    std::vector<double> X, Y;
    int32_t D1 = 0, E1 = 0, D2 = 0, E2 = 0;
};
TSignalNerf SignalNerf(const TParametreEtudeNerf& p, int32_t n, double periodeUs);
