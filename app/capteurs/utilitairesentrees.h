// Inputs seen by the sensor and calibration windows: the differential pairs (on the RX4 interface
// pair n is inputs (0,1), (5,4), (2,3), (7,6); elsewhere (n, n + 4)), the smart sensor behind an
// input, the input list of the card, and averaged readings of one or two inputs that leave the
// card's channel order as the user set it.
#pragma once

#include "shared/carte.h"
#include "shared/safecall.h"

#include <cstdint>
#include <vector>

class QComboBox;

int32_t EntreeDiffPlus(int32_t n, bool rx4);
int32_t EntreeDiffMoins(int32_t n, bool rx4);
int32_t EntreeDiffPartenaire(int32_t entree, bool rx4);
int32_t IndexEntreeDiff(int32_t entree, bool rx4);
// The same with the RX4 flag of the card kind in use.
int32_t EntreeDiffPlus(int32_t n);
int32_t EntreeDiffMoins(int32_t n);
int32_t EntreeDiffPartenaire(int32_t entree);
int32_t IndexEntreeDiff(int32_t entree);

// Smart-sensor slot of an input by the card's model name: input - 4 on the Q7 box and its variant B,
// the input itself on the wireless box, 0 on any other card.
int32_t IndexCapteurQ7(int32_t entree);
// The input's smart sensor (null without one).
ComPtr<ICapteur_Q7> CapteurQ7DeLEntree(int32_t entree);

// The card's inputs by their default names; an input other than -1 is selected and the list fixed.
void RemplirListeEntreesCarte(QComboBox& liste, int32_t entree);

// Mean of nombre fast readings of one input (the value at the input's place among the inputs of the
// channel order; NaN when the order, left as it is, does not hold it). With configurer the order
// becomes this input alone, with the period (µs), permanent mode, the number of points and no
// trigger. 0 without a card or when it does not answer. The channel order and the settings are put
// back afterwards.
double MesureMoyenneEntree(ICarte* carte, int32_t entree, bool configurer, double periode, int32_t nombre);
// The two inputs read together (the order is theirs for the time of the readings; configured with
// 10 points whatever nombre is).
void MesureMoyenneEntreeEx(ICarte* carte, int32_t entree1, int32_t entree2, double periode, int32_t nombre,
                           bool configurer, double& moyenne1, double& moyenne2);

// The card gives voltages without the sensors' conversion while it lives.
struct THorsCapteur {
    ICarte* Carte;
    explicit THorsCapteur(ICarte* c) : Carte(c) {
        if (Carte) OleCheck(Carte->Set_ValeurReelHorsCapteur(WB_TRUE));
    }
    ~THorsCapteur() {
        if (Carte) Carte->Set_ValeurReelHorsCapteur(WB_FALSE);
    }
    THorsCapteur(const THorsCapteur&) = delete;
    THorsCapteur& operator=(const THorsCapteur&) = delete;
};

// The card's channel order as it stands.
std::vector<int32_t> OrdreVoies(IAcquisition& a);

// Puts the saved channel order back, whatever happened meanwhile, and the settings a configured
// reading changes (period, points, permanent mode, trigger), so that the next acquisition finds the
// card as the user left it.
struct TRestaureOrdre {
    IAcquisition& a;
    std::vector<int32_t> ordre;
    double periode = 0;
    int32_t points = 0;
    WordBool permanent = WB_FALSE;
    TDeclanchement declanchement;
    TRestaureOrdre(IAcquisition& acquisition, std::vector<int32_t> o);
    ~TRestaureOrdre();
    TRestaureOrdre(const TRestaureOrdre&) = delete;
    TRestaureOrdre& operator=(const TRestaureOrdre&) = delete;
};
