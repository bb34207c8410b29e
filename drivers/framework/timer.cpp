/*
 * Keeps the settings of a timer in memory: each getter and setter copies one value inside
 * SafeCall, whose HRESULT is the answer, and nothing here touches the card.
 */
#include "drivers/framework/timer.h"

// The parent is kept as a bare pointer: the timer doesn't own the card and never frees it.
TTimer::TTimer(TCarte* aParent) : FParent(aParent) {}

HRESULT TTimer::Get_Mode(int32_t* out) noexcept { return SafeCall([&] { *out = FMode; }); }
// The mode is stored as given, with no range check.
HRESULT TTimer::Set_Mode(int32_t mode) noexcept { return SafeCall([&] { FMode = mode; }); }
HRESULT TTimer::Get_Hysteresis(double* out) noexcept { return SafeCall([&] { *out = FHysteresis; }); }
HRESULT TTimer::Set_Hysteresis(double valeur) noexcept { return SafeCall([&] { FHysteresis = valeur; }); }
HRESULT TTimer::Get_FrontMontant(WordBool* out) noexcept { return SafeCall([&] { *out = FFrontMontant; }); }
HRESULT TTimer::Set_FrontMontant(WordBool valeur) noexcept { return SafeCall([&] { FFrontMontant = valeur; }); }
HRESULT TTimer::Get_FrontDescendant(WordBool* out) noexcept { return SafeCall([&] { *out = FFrontDescendant; }); }

HRESULT TTimer::Set_FrontDescendant(WordBool valeur) noexcept {
    return SafeCall([&] { FFrontDescendant = valeur; });
}

HRESULT TTimer::Get_TempsComptage(double* out) noexcept { return SafeCall([&] { *out = FTempsComptage; }); }
HRESULT TTimer::Set_TempsComptage(double valeur) noexcept { return SafeCall([&] { FTempsComptage = valeur; }); }
