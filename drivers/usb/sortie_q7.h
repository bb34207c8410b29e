// The analog output of the Q7 box: immediate values and the curve loaded into the box, through the
// card's engine.
#pragma once

#include "drivers/framework/sortie.h"

class TCarte_Q7;

class TSortie_Q7 : public TSortie {
public:
    explicit TSortie_Q7(TCarte_Q7* aParent);

    HRESULT Set_ValeurReel(double valeur) noexcept override;
    HRESULT Set_ValeurEntier(int32_t valeur) noexcept override;
    HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept override;
    HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept override;
    // Loads the Y samples into the box; nothing without an X array.
    HRESULT Charge() noexcept override;

private:
    TCarte_Q7* FCarteQ7;
    // The sample arrays, held locked while loading.
    PSafeArray PtrX = nullptr;
    PSafeArray PtrY = nullptr;
};
