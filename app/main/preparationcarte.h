// Programming of the card's acquisition engine from the acquisition settings before a run, and the
// signals of the two analog outputs (waveforms or a user curve), for a run or for the generator.
#pragma once

#include "app/acquisition/typesacquisition.h"
#include "shared/carte.h"

#include <cstdint>
#include <string>
#include <vector>

class TParametreAcquisition;
class TParametreEtudeNerf;
class TParametreKORDAVI;
class TFrameEmission;
struct IManagerAcquisition;

// Output sample period grid: 200 ns ticks, at least one.
inline constexpr double TickSortie = 200e-9;

// How an output is timed: points, periods in them, sample period (s), permanent.
struct TCadenceSortie {
    int32_t Points = 0;
    int32_t Periodes = 1;
    double Te = 0;
    bool Permanent = false;
};

// A permanent output at that frequency: one period sampled on the tick grid.
TCadenceSortie CadenceSortiePermanente(double frequence);
// A user curve with its own abscissa spanning [xMin, xMax] over nbPoints points; its own output
// curve keeps nbPoints, another one gets its span in periods of Te.
TCadenceSortie CadenceSortieUtilisateur(double xMin, double xMax, int32_t nbPoints, bool courbeDeSortie,
                                        bool permanent);

// The c samples of b periods of a waveform between bas and haut (duty cycle in percent for the square).
struct TSignalSortie {
    std::vector<double> X, Y;
};
TSignalSortie SignalSortie(TTypeSortie type, int32_t c, int32_t b, double bas, double haut, int32_t rapportCyclique,
                           double te);

class TPreparationCarte {
public:
    // The frame of the outputs (user curves, generator box); may be null.
    TFrameEmission* FrameEmission = nullptr;
    // Total duration shown in the acquisition panel (user curve spread), seconds.
    double DureeTotale = 0;

    // Whether output n can be used by the next run (settings, card, timing type).
    static bool SortieActiveEtOk(const TParametreAcquisition& p, int32_t n);

    void PreparationAcquisition(ICarte* carte, TParametreAcquisition& p, bool SortieSeul);
    // The signal of output n built and handed to the card's output.
    void GestionSortie(ICarte* carte, TParametreAcquisition& p, int32_t n);
    // The generator: outputs reloaded and switched on when the generator box is ticked.
    void MAJGBF(ICarte* carte, TParametreAcquisition& p, bool generateur);
    // The set-point frame's outputs: output 0 alone, 100 points of 50 µs, with a card that answers.
    void PrePreparationAcquisition(ICarte* carte);
    // The nerve study: output 0 then the given inputs (bit n = input n), 101 points on the Q7 boxes and
    // 1001 elsewhere over the settings' duration, no trigger, the stimulation written into output 0.
    void PreparationAcquisitionEtudeDesNerf(ICarte* carte, const TParametreEtudeNerf& nerf, uint8_t voies,
                                            bool nouvelleSortie);
    // The stimulation curve (a new one when asked) and output 0's samples; a stimulation longer than
    // the output's arrays is refused.
    void PreparationSortieNerf(ICarte* carte, const TParametreEtudeNerf& nerf, bool nouvelleSortie);
    // The stepper-motor module: the recorded signals' inputs, points and period (µs) of the module
    // frame; the motor states sent to the board when the card is one (returned).
    std::string PreparationAcquisitionKORDAVI(ICarte* carte, const TParametreKORDAVI& p, int32_t nb, double te);
    // After an emission or a run: usable outputs back at 0 V, their start flags cleared.
    static void SortiesAZero(ICarte* carte, const TParametreAcquisition& p);
};
