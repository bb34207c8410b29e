// The stepper-motor board of the Kalto family (card kind HOMR): its own operations, asked of the loaded
// card by its identifier. A card that does not answer has no board functions.
#pragma once

#include "shared/elementbase.h"

#include <string>

struct ICarte_HOMR : IUnknown {
    PIROX_IID("{4BD2D2EE-AF5D-4D1B-A631-4C26A5E44040}")
    // The board's switch is on "Commande par ordinateur".
    virtual HRESULT Get_ModePC(WordBool* out) noexcept = 0;
    // Two-phase mode.
    virtual HRESULT Get_ModeBiphase(WordBool* out) noexcept = 0;
    // The motor states stepped through in a loop during a run: one upper-case hexadecimal digit per
    // state, bit n of a digit powering coil n + 1.
    virtual HRESULT ChargeSequence(const std::string& sequence) noexcept = 0;
    // The NAND gate study: the gate's output S and its two switches S1 and S2.
    virtual HRESULT Get_EtatS(WordBool* out) noexcept = 0;
    virtual HRESULT Get_EtatS1(WordBool* out) noexcept = 0;
    virtual HRESULT Get_EtatS2(WordBool* out) noexcept = 0;
    // Free rotation of the motor, started with a speed argument and a step skip value.
    virtual HRESULT DemarrerRotationLibre(int32_t vitesse, int32_t skip) noexcept = 0;
    virtual HRESULT ArreterRotationLibre() noexcept = 0;
    // The speed, in revolutions per minute, that a step skip value gives.
    virtual HRESULT VitesseRotation(int32_t skip, int32_t* out) noexcept = 0;
};
