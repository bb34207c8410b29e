// An analog input of the Q7 box: inputs 0 to 3 are the box's converter channels, 4 to 7 its
// smart-sensor slots. Reads and conversions go through the card's engine (the range limits do not
// enter the conversions).
#pragma once

#include "drivers/framework/entree.h"

class TCarte_Q7;

class TEntree_Q7 : public TEntree {
public:
    explicit TEntree_Q7(TCarte_Q7* aParent);

    // Raw value of input i: engine channel 2i for 0-3, sensor slot i-4 for 4-7.
    int ValeurVoie(int i);

    HRESULT Get_ValeurEntier(int32_t* out) noexcept override;
    HRESULT Get_ValeurReel(double* out) noexcept override;
    HRESULT Get_idFCapteur(int32_t* out) noexcept override;
    HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept override;
    HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept override;

private:
    TCarte_Q7* FCarteQ7;
};
